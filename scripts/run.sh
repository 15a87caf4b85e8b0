#!/usr/bin/env bash
# Sets up, builds and starts TRENDAL in a window. Arguments go to the program,
# which runs in the caller's current folder: relative file names in them
# (--series, --screenshot, --printer) are read and written where it was typed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target trendal
exec "$root/build/trendal" "$@"
