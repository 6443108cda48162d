#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need. A quick no-op when all
# are present; otherwise one apt-get update and one non-interactive install (sudo when not root).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libbullet-dev librecast-dev libopenal-dev libvorbis-dev libglm-dev nlohmann-json3-dev libstb-dev libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth clang-format
  chromium  # the web build's browser tests (tests/web), headless
)
# Extra packages: scripts/deps.sh --tools (the asset generators), --web (the web build)
for flag in "$@"; do
  case "$flag" in
    --tools) packages+=(sox espeak-ng blender python3-numpy fonts-dejavu-core) ;;  # fonts: the note pictures
    # The web build: Emscripten (its optimiser runs on node with Debian's acorn), and apt's
    # source download with dpkg-dev for the libraries scripts/web_deps.sh compiles.
    --web) packages+=(emscripten node-acorn dpkg-dev xz-utils) ;;
    *) echo "deps: unknown flag '$flag' (--tools, --web)" >&2 && exit 1 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps: installing ${missing[*]}" >&2
run() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo -n "$@"; fi; }
run apt-get update -qq </dev/null
run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
