#!/usr/bin/env bash
# Builds the game for the browser into build-web/ (abismo.html, .js, .wasm and the packed assets
# in abismo.data): installs Emscripten if missing, builds the libraries once into the cache
# (scripts/web_deps.sh), then the game with emcmake. Arguments go to `cmake --build`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --web
# Debian's Emscripten runs its JavaScript tools on node with Debian's node modules (acorn).
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
mapfile -t prefixes < <(scripts/web_deps.sh)
prefix_list=$(IFS=';' && echo "${prefixes[*]}")
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="${WEB_OPT:--O2} -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="${WEB_OPT:--O2} -DNDEBUG" \
  -DABISMO_WEB_PREFIXES="$prefix_list" >/dev/null
cmake --build build-web --target abismo "$@"
