#!/usr/bin/env bash
# Sets up and builds the browser edition into build-web/site/ (index.html,
# the page's modules, trendal.js, trendal.wasm: a static site), then serves it on
# http://127.0.0.1:8080/ (PORT= to change). --no-serve only builds.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
trendal_setup --web
export NODE_PATH=/usr/share/nodejs  # emcc's own JavaScript tools
# fontgen, which compiles the fonts, is built for this machine inside the
# build (build-web/wasm/hosttools).
emcmake cmake -S . -B build-web/wasm -DCMAKE_BUILD_TYPE=Release -DTRENDAL_SITE="$PWD/build-web/site" >/dev/null
cmake --build build-web/wasm -j"$jobs"
echo "The site is in build-web/site/"
if [ "${1:-}" = "--no-serve" ]; then exit 0; fi
port="${PORT:-8080}"
echo "Serving it on http://127.0.0.1:$port/ (Ctrl-C ends)"
cd build-web/site
exec python3 -m http.server "$port" --bind 127.0.0.1
