#!/usr/bin/env bash
# Builds TRENDAL for other processors with Debian's cross compilers, runs the
# test suite under qemu-user (i686 on this machine's own processor), and
# compares each build's fits, screens and printer bytes with the x87 build of
# this machine (scripts/compare-builds.sh). The processors are built and
# tested side by side, each in build-cross/ARCH/ with its log in
# build-cross/ARCH/log; a table of the results ends the output.
#   scripts/cross-test.sh [ARCH...]     aarch64 armhf i686 s390x (default: all four)
# JOBS=N shares N cores among them (default: all of this machine's).
# The builds leave out the window and PDF pages (-DTRENDAL_WINDOW=OFF
# -DTRENDAL_PDF=OFF), so the target needs only libpng and zlib, besides
# GoogleTest and the header-only CLI11 and nlohmann-json. Those are Debian's
# packages of the target processor, fetched with a private apt state
# (build-cross/ARCH/apt) and unpacked into build-cross/ARCH/sysroot: this
# machine's own packages and architectures stay as they are.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(aarch64 armhf i686 s390x)
# ARCH: Debian architecture, compiler triplet, multiarch folder, qemu-user
declare -A debarch=([aarch64]=arm64 [armhf]=armhf [i686]=i386 [s390x]=s390x)
declare -A triplet=([aarch64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf [i686]=i686-linux-gnu [s390x]=s390x-linux-gnu)
declare -A multiarch=([aarch64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf [i686]=i386-linux-gnu [s390x]=s390x-linux-gnu)
# i686 code runs on this x86-64 machine itself, the x87 and SSE2 of its own
# processor: the programs take the cross compiler's loader as theirs. (Debian's
# qemu-i386 7.2 would not do: the child of a fork hangs in glibc.)
declare -A qemu=([aarch64]=qemu-aarch64 [armhf]=qemu-arm [i686]=native [s390x]=qemu-s390x)
for a in "${arches[@]}"; do
  [ -n "${debarch[$a]:-}" ] || { echo "cross-test: unknown processor $a (aarch64, armhf, i686, s390x)" >&2; exit 2; }
done
# The target's packages; their own dependencies beyond these (the C
# library) come with the cross compiler.
targetpackages=(libpng-dev libpng16-16 zlib1g-dev zlib1g libgtest-dev libcli11-dev nlohmann-json3-dev)

started=$(date +%s)
trendal_setup --test
trendal_setup --cross "${arches[@]}"
jobs="${JOBS:-$jobs}"  # JOBS= to use fewer cores
# The reference: this machine's x87 build, as scripts/test.sh makes it.
trendal_build build
# The processors share the machine's cores.
perarch=$(( jobs / ${#arches[@]} > 0 ? jobs / ${#arches[@]} : 1 ))

# The target's libraries: Debian's packages of ARCH, unpacked. /lib is
# merged into /usr/lib and links that lead out of the folder are made
# relative, so that everything resolves inside it.
sysroot() {
  local a="$1" top="build-cross/$1"
  local apt="$PWD/$top/apt" root="$PWD/$top/sysroot"
  rm -rf "$apt" "$root"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs" "$root"
  : >"$apt/status"
  local o=(-o "APT::Architecture=${debarch[$a]}" -o "APT::Architectures=${debarch[$a]}"
           -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status" -o "Dir::Cache=$apt/cache"
           -o APT::Sandbox::User=root -o Acquire::Retries=3)
  apt-get "${o[@]}" update -qq
  (cd "$apt/debs" && apt-get "${o[@]}" download -qq "${targetpackages[@]}")
  for deb in "$apt"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done
  if [ -d "$root/lib" ] && [ ! -L "$root/lib" ]; then
    cp -a "$root/lib/." "$root/usr/lib/"
    rm -rf "$root/lib"
    ln -s usr/lib "$root/lib"
  fi
  find "$root" -type l -lname '/*' | while read -r link; do
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root$(readlink "$link")")" "$link"
  done
}

# One processor: its libraries, the build, the suite, the comparison.
one() {
  local a="$1" top="build-cross/$1" t0 t1 t2 t3
  local emu="/usr/bin/${qemu[$a]} -L /usr/${triplet[$a]}" runner="/usr/bin/${qemu[$a]}"
  if [ "${qemu[$a]}" = native ]; then emu="" runner=native; fi
  t0=$(date +%s)
  sysroot "$a"
  cmake -S . -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/cross.cmake" \
    -DTRENDAL_TRIPLET="${triplet[$a]}" -DTRENDAL_MULTIARCH="${multiarch[$a]}" -DTRENDAL_SYSROOT="$PWD/$top/sysroot" \
    -DTRENDAL_QEMU="$runner" -DTRENDAL_WINDOW=OFF -DTRENDAL_PDF=OFF
  cmake --build "$top/build" -j"$perarch"
  t1=$(date +%s)
  # Each processor's test run makes its scratch folder in a folder of its own.
  mkdir -p "$top/tmp"
  (cd "$top/build" && TEST_TMPDIR="$PWD/../tmp" ctest --output-on-failure --no-tests=error -j"$perarch")
  t2=$(date +%s)
  bash scripts/compare-builds.sh ${emu:+--emulator "$emu"} build "$top/build" 3000
  t3=$(date +%s)
  echo "cross-test: $a: build $((t1 - t0)) s, tests $((t2 - t1)) s, comparison $((t3 - t2)) s"
}

mkdir -p build-cross
pids=()
for a in "${arches[@]}"; do
  mkdir -p "build-cross/$a"
  one "$a" >"build-cross/$a/log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!arches[@]}"; do
  wait "${pids[$i]}" || failed+=("${arches[$i]}")
done

# What each processor showed: the precision, the suite, what was left out
# and why, the comparison, the times; then all of it in one table.
table=("| processor | extended precision | tests | passed | skipped | rows skipped | compared | time |"
       "| --- | --- | --- | --- | --- | --- | --- | --- |")
for a in "${arches[@]}"; do
  log="build-cross/$a/log" last="build-cross/$a/build/Testing/Temporary/LastTest.log"
  runs="run by ${qemu[$a]}"; [ "${qemu[$a]}" = native ] && runs="run on this machine's own processor"
  echo "== $a (${triplet[$a]}, $runs)"
  sed -n 's/^-- \(extended precision: .*\)/   \1/p' "$log"
  grep -E "tests passed|tests failed out of" "$log" | sed 's/^/   /' || true
  if grep -qx "TRENDAL_WINDOW:BOOL=OFF" "build-cross/$a/build/CMakeCache.txt" 2>/dev/null; then
    echo "   not built: tests/keymap_test.cpp (the window's key maps, in SDL's scancodes: built without window support)"
  fi
  # Skipped tests and rows, each with the reason the test gave.
  skips="build-cross/$a/skips"
  : >"$skips"
  if [ -f "$last" ]; then
    awk '/: Skipped$/ { getline why; next }
         /^\[  SKIPPED \] [A-Za-z]+[.\/]/ { print "skipped " $4 ": " why }
         /^\[ SKIPPED ROW \] / { sub(/^\[ SKIPPED ROW \] /, ""); print "skipped row " $0 }' "$last" | sort -u >"$skips"
  fi
  sed 's/^/   /' "$skips"
  grep -E "^compare-builds: |^cross-test: " "$log" | sed 's/^/   /' || true
  kind="$(sed -n 's/^-- extended precision: \([a-z0-9]*\).*/\1/p' "$log")"
  total="$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log")"
  bad="$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log")"
  skipped="$(grep -c '(Skipped)$' "$log" || true)" rows="$(grep -c '^skipped row' "$skips" || true)"
  compared="$(sed -n 's/^compare-builds: \([0-9]*\) lines and \([0-9]*\) files compared.*/\1 lines, \2 files/p' "$log")"
  times="$(sed -n "s/^cross-test: $a: //p" "$log")"
  passed=""; [ -n "$total" ] && [ -n "$bad" ] && passed=$((total - bad - skipped))
  table+=("| $a | ${kind:-?} | ${total:-?} | ${passed:-?} | $skipped | $rows | ${compared:-not compared} | ${times:-failed} |")
done
printf '%s\n' "${table[@]}"
echo "cross-test: ${arches[*]} in $(( $(date +%s) - started )) s"
if [ ${#failed[@]} -gt 0 ]; then
  for a in "${failed[@]}"; do
    echo "cross-test: $a FAILED; the end of build-cross/$a/log:" >&2
    tail -40 "build-cross/$a/log" >&2
  done
  exit 1
fi
