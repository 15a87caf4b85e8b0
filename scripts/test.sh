#!/usr/bin/env bash
# Sets up, checks the sources' layout (scripts/format.sh), builds and runs
# the whole test suite: once in the normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
trendal_setup --test
bash scripts/format.sh
trendal_build build
trendal_test build
trendal_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTRENDAL_SANITIZE=ON
UBSAN_OPTIONS=print_stacktrace=1 trendal_test build-asan
