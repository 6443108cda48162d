#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, Bullet, Recast/Detour, Ogg, Vorbis) for
# WebAssembly from Debian's source packages at pinned versions, each into a cache outside the
# tree: ${XDG_CACHE_HOME:-~/.cache}/abismo/web-deps/<package>-<version>. A library already there
# is reused. Prints the install prefixes, one a line, for the web build's CMake.
# Needs emcmake (scripts/deps.sh --web). OpenAL and WebGL2 come with Emscripten itself; the
# header-only libraries (GLM, JSON, stb, tinygltf) from Debian's -dev packages.
set -euo pipefail

# Debian source package = version. A new version is a new cache entry.
declare -A versions=(
  [libsdl2]=2.26.5+dfsg-1
  [bullet]=3.24+dfsg-2
  [recastnavigation]=1.5.1+git20210215.e75adf8-1
  [libogg]=1.3.5-3
  [libvorbis]=1.3.7-1
)
order=(libsdl2 bullet recastnavigation libogg libvorbis)  # vorbis builds against ogg

cache=${XDG_CACHE_HOME:-$HOME/.cache}/abismo/web-deps
jobs=${WEB_DEPS_JOBS:-$(nproc)}
flags="-O2"
log() { echo "web-deps: $*" >&2; }

prefix_of() { echo "$cache/$1-${versions[$1]}"; }

# apt with a private list of source entries, derived from the machine's own binary entries, and
# private state: the system's apt configuration and lists stay as they are.
apt_dir=$cache/apt
apt_opts=()
apt_ready=
prepare_apt() {
  [[ -n "$apt_ready" ]] && return
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources/src.sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e "$f" ]] || continue
    sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" >>"$apt_dir/sources/src.sources"
    echo >>"$apt_dir/sources/src.sources"
  done
  : >"$apt_dir/sources/src.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e "$f" ]] || continue
    sed -nE 's/^deb (.*)$/deb-src \1/p' "$f" >>"$apt_dir/sources/src.list"
  done
  apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources/src.list"
            -o Dir::Etc::SourceParts="$apt_dir/sources"
            -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
            -o APT::Sandbox::User=root)
  log "reading the source package lists"
  apt-get "${apt_opts[@]}" update -qq >&2
  apt_ready=1
}

# Unpacks package=version into $work and prints the source folder.
fetch() {
  local pkg=$1 work=$2
  prepare_apt
  (cd "$work" && apt-get "${apt_opts[@]}" source -qq "$pkg=${versions[$pkg]}" >&2)
  find "$work" -mindepth 1 -maxdepth 1 -type d -name "$pkg-*" | head -1
}

cmake_lib() {  # source build prefix [cmake args...]
  local src=$1 build=$2 prefix=$3
  shift 3
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    "$@" >&2
}

# SDL's own configuration for Emscripten (include/SDL_config_emscripten.h) and the sources of
# its Emscripten, dummy and generic backends, as Emscripten's SDL port builds it: SDL's CMake
# configuration runs some 300 checks through emcc, four minutes on two cores, to learn what
# that header already says.
build_libsdl2() {
  local src=$1 prefix=$2
  mkdir -p "$src/web"
  cat >"$src/web/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(SDL2_web C)
get_filename_component(root ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
set(patterns . atomic audio cpuinfo dynapi events file haptic joystick power render render/*
    sensor stdlib thread timer video locale misc libm video/emscripten video/dummy video/yuv2rgb
    audio/emscripten audio/disk audio/dummy loadso/dlopen power/emscripten joystick/emscripten
    filesystem/emscripten timer/unix haptic/dummy locale/emscripten misc/emscripten sensor/dummy
    thread/generic)
list(TRANSFORM patterns REPLACE "(.+)" "${root}/src/\\1/*.c")
file(GLOB sources ${patterns})
add_library(SDL2 STATIC ${sources})
target_include_directories(SDL2 PRIVATE ${root}/include)
target_compile_options(SDL2 PRIVATE -w)
install(TARGETS SDL2 ARCHIVE DESTINATION lib)
file(GLOB headers ${root}/include/*.h)
install(FILES ${headers} DESTINATION include/SDL2)
CMAKE
  cmake_lib "$src/web" "$src/build" "$prefix"
  cmake --build "$src/build" -j"$jobs" >&2
  cmake --install "$src/build" >&2
}

# Only the three libraries the game links; their headers as Debian lays them out (include/bullet).
build_bullet() {
  local src=$1 prefix=$2
  cmake_lib "$src" "$src/build" "$prefix" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  cmake --build "$src/build" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >&2
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  find "$src/build" -name 'lib*.a' \
    \( -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' \) \
    -exec cp {} "$prefix/lib/" \;
  (cd "$src/src" && cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$prefix/include/bullet/" &&
    find LinearMath BulletCollision BulletDynamics -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

build_recastnavigation() {
  local src=$1 prefix=$2
  cmake_lib "$src" "$src/build" "$prefix" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF
  cmake --build "$src/build" -j"$jobs" --target Recast Detour DetourCrowd >&2
  mkdir -p "$prefix/lib" "$prefix/include/recastnavigation"
  find "$src/build" \( -name 'libRecast.a' -o -name 'libDetour.a' -o -name 'libDetourCrowd.a' \) \
    -exec cp {} "$prefix/lib/" \;
  cp "$src"/{Recast,Detour,DetourCrowd}/Include/*.h "$prefix/include/recastnavigation/"
}

build_libogg() {
  local src=$1 prefix=$2
  # Its type-size checks read a native binary's bytes; on wasm32 the sizes are these.
  local sizes=() t
  for t in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 UINT64:8 U_INT64:8 \
           SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
    sizes+=(-DHAVE_${t%%:*}_SIZE=TRUE -D${t%%:*}_SIZE=${t#*:})
  done
  cmake_lib "$src" "$src/build" "$prefix" -DINSTALL_DOCS=OFF -DINSTALL_PKG_CONFIG_MODULE=OFF \
    "${sizes[@]}"
  cmake --build "$src/build" -j"$jobs" >&2
  cmake --install "$src/build" >&2
}

build_libvorbis() {
  local src=$1 prefix=$2
  cmake_lib "$src" "$src/build" "$prefix" -DCMAKE_FIND_ROOT_PATH="$(prefix_of libogg)"
  cmake --build "$src/build" -j"$jobs" >&2
  cmake --install "$src/build" >&2
}

if ! command -v emcmake >/dev/null; then
  echo "web-deps: emcmake not found (scripts/deps.sh --web installs Emscripten)" >&2
  exit 1
fi
mkdir -p "$cache"
for pkg in "${order[@]}"; do
  prefix=$(prefix_of "$pkg")
  if [[ ! -e "$prefix/.done" ]]; then
    log "building $pkg ${versions[$pkg]}"
    start=$SECONDS
    work=$(mktemp -d "$cache/.build-$pkg.XXXXXX")
    rm -rf "$prefix"
    src=$(fetch "$pkg" "$work")
    "build_$pkg" "$src" "$prefix"
    touch "$prefix/.done"
    rm -rf "$work"
    log "$pkg built in $((SECONDS - start)) s"
  fi
  echo "$prefix"
done
