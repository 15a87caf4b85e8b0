#!/usr/bin/env bash
# Sets up, builds and starts TRENDAL in a window. Arguments go to the program,
# which runs in the caller's current folder: relative file names in them
# (--series, --screenshot, --printer) are read and written where it was typed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root="$(trendal_root)"
trendal_setup
trendal_build "$root/build" --target trendal
exec "$root/build/trendal" "$@"
