# The steps the scripts share: where the tree is, the set-up, the build of a
# folder with CMake and its test suite. Sourced by a script, never run:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   cd "$(trendal_root)"
#   trendal_setup --test
#   trendal_build build
#   trendal_test build
# The script keeps its own `set -euo pipefail`.

# The tree, as an absolute path, whatever folder the script was started in.
trendal_tree="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The jobs of a build and of a test suite: all of this machine's cores. A
# script may take fewer (trendal_jobs MAX, or its own JOBS=).
jobs="$(nproc)"

# trendal_root: prints the tree's folder.
trendal_root() { echo "$trendal_tree"; }

# trendal_jobs [MAX]: prints this machine's cores, at most MAX.
trendal_jobs() {
  local n
  n="$(nproc)"
  if [ -n "${1:-}" ] && [ "$n" -gt "$1" ]; then n="$1"; fi
  echo "$n"
}

# trendal_setup [FLAG...]: installs what is missing (scripts/setup.sh FLAG...).
trendal_setup() { bash "$trendal_tree/scripts/setup.sh" "$@"; }

# trendal_build DIR [CMAKE_OPTION...] [--target TARGET...]: configures the
# build folder DIR of the tree with the options (RelWithDebInfo unless one of
# them gives CMAKE_BUILD_TYPE), cmake's own report kept back, and builds it
# with $jobs jobs: all of it, or the TARGETs only.
trendal_build() {
  local dir="$1" options=() type=-DCMAKE_BUILD_TYPE=RelWithDebInfo
  shift
  while [ $# -gt 0 ] && [ "$1" != --target ]; do
    case "$1" in -DCMAKE_BUILD_TYPE=*) type="" ;; esac
    options+=("$1")
    shift
  done
  cmake -S "$trendal_tree" -B "$dir" ${type:+"$type"} "${options[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs" "$@"
}

# trendal_test DIR: runs the test suite of the build folder DIR with $jobs
# jobs, the output of a failing test shown; a suite with no tests fails.
trendal_test() { (cd "$1" && ctest --output-on-failure --no-tests=error -j"$jobs"); }
