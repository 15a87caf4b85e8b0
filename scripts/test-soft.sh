#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite with the software extended
# type (TRENDAL_SOFT_EXTENDED=ON, in build-soft), then compares that build
# with the x87 build (build, configured and built here if need be).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
trendal_setup --test
trendal_build build-soft -DTRENDAL_SOFT_EXTENDED=ON
trendal_test build-soft
trendal_build build
bash scripts/compare-builds.sh build build-soft
