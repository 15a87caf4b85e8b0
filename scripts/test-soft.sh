#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite with the software extended
# type (TRENDAL_SOFT_EXTENDED=ON, in build-soft), then compares that build
# with the x87 build (build, configured and built here if need be).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
jobs="$(nproc)"
cmake -S . -B build-soft -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRENDAL_SOFT_EXTENDED=ON >/dev/null
cmake --build build-soft -j"$jobs"
(cd build-soft && ctest --output-on-failure --no-tests=error -j"$jobs")
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
bash scripts/compare-builds.sh build build-soft
