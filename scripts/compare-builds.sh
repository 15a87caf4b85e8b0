#!/usr/bin/env bash
# Compares another build with the x87 build of this machine: the --fit
# texts and exchange counts of COUNT random series (tools/fitcheck.cpp), the
# --fit, --fit --json and --fit --csv output of the program for each
# fixture, and the screens and printer bytes of fitting runs on the VGA, EGA
# and Hercules adapters in both print formats. Any difference fails.
#   scripts/compare-builds.sh [--emulator "COMMAND ARGS"] [X87_BUILD [OTHER_BUILD [COUNT]]]
# The defaults are build, build-soft (the software extended build) and 3000.
# With --emulator every program of OTHER_BUILD runs under that command: a
# cross build for another processor under qemu-user (scripts/cross-test.sh),
# e.g. --emulator "qemu-aarch64 -L /usr/aarch64-linux-gnu", or a Windows
# build (trendal.exe) under wine (scripts/windows.sh): --emulator wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
emulator=()
if [ "${1:-}" = "--emulator" ]; then
  read -ra emulator <<<"${2:?compare-builds: --emulator wants a command}"
  shift 2
fi
x87="${1:-build}" other="${2:-build-soft}" count="${3:-3000}"
# A Windows build's programs end in .exe.
exe=""
[ -f "$other/trendal.exe" ] && exe=.exe
for b in "$x87" "$other"; do
  suffix=""; [ "$b" = "$other" ] && suffix="$exe"
  [ -x "$b/trendal$suffix" ] && [ -x "$b/trendal_fitcheck$suffix" ] ||
    { echo "compare-builds: $b/trendal$suffix or $b/trendal_fitcheck$suffix missing" >&2; exit 2; }
done
x87="$(cd "$x87" && pwd)" other="$(cd "$other" && pwd)"
[ "$x87" != "$other" ] || { echo "compare-builds: $x87 would be compared with itself" >&2; exit 2; }
# Runs a program of the other build (under the emulator, if one is given).
runother() { "${emulator[@]}" "$@"; }
grep -qx "extended precision: x87" <("$x87/trendal" --version) || { echo "compare-builds: $x87 is not the x87 build" >&2; exit 1; }
# The system and processor each build is for; on this one's the other must
# be the software build, or the same build would be compared with itself.
machine() {
  if [ "$(head -c 2 "$1")" = MZ ]; then
    echo "Windows, $(objdump -f "$1" | sed -n 's/^architecture: *\([^,]*\).*/\1/p')"
  else
    readelf -h "$1" | sed -n 's/^ *Machine: *//p'
  fi
}
otherkind="$(runother "$other/trendal$exe" --version | tr -d '\r' | sed -n 's/^extended precision: //p')"
if [ "$(machine "$other/trendal$exe")" = "$(machine "$x87/trendal")" ] && [ "$otherkind" != software ]; then
  echo "compare-builds: $other is not the software build" >&2
  exit 1
fi
echo "compare-builds: $other ($(machine "$other/trendal$exe"), extended precision: $otherkind${emulator:+, run by ${emulator[*]}})" \
  "against $x87 ($(machine "$x87/trendal"), x87)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/x87" "$work/other"
lines=0

# 1. Many random series through the --fit path, in one process per build.
"$x87/trendal_fitcheck" "$count" "$work/x87" >"$work/x87/fits.txt" 2>"$work/x87/fits.log"
runother "$other/trendal_fitcheck$exe" "$count" "$work/other" >"$work/other/fits.txt" 2>/dev/null
if ! cmp -s "$work/x87/fits.txt" "$work/other/fits.txt"; then
  echo "compare-builds: the fit texts differ:" >&2
  diff "$work/x87/fits.txt" "$work/other/fits.txt" | head -20 >&2
  exit 1
fi
fitlines=$(wc -l <"$work/x87/fits.txt")
lines=$((lines + fitlines))
echo "compare-builds: $count random series: $fitlines lines of fit texts and exchange counts identical"
sed 's/^fitcheck: /compare-builds: /' "$work/x87/fits.log"

# 2. Fixtures for the program itself: the test suite's series (the sample,
# a crowded series with large degree-5 coefficients), a crowded top of the
# range, few distinct abscissae, nearly equal abscissae, a full random series.
fixtures=()
for f in tests/data/*.txt; do
  name="$(basename "$f" .txt)"
  cp "$f" "$work/$name.txt"
  fixtures+=("$name")
done
printf '8 1\n8.5 2\n9 4\n9.5 3\n10 6\n8.25 1.5\n9.75 5\n8.75 2.5\n' >"$work/toprange.txt"
printf '2 1\n2 3\n7 5\n7 4\n2 2\n' >"$work/twoabscissae.txt"
printf '5.001 1\n5.002 2\n5.003 2.5\n5.004 2\n5.005 9\n5.006 1\n' >"$work/nearlyequal.txt"
printf '0.3 9.1\n1.7 2.2\n2.4 7.7\n3.1 0.4\n3.3 5.9\n4.8 6.6\n5.2 1.1\n5.9 8.8\n6.1 3.3\n6.6 4.4\n' >"$work/random.txt"
printf '7.2 0.9\n7.7 9.9\n8.1 2.5\n8.6 7.1\n9.0 0.2\n9.3 9.6\n9.6 4.8\n9.8 3.3\n9.9 6.4\n10 1.2\n' >>"$work/random.txt"
fixtures+=(toprange twoabscissae nearlyequal random)

runs=0
for f in "${fixtures[@]}"; do
  for format in "" --json --csv; do
    # (the file name is given relative, so that both builds print it alike)
    (cd "$work" && "$x87/trendal" --fit "$f.txt" $format) >"$work/x87/$f.fit$format"
    (cd "$work" && runother "$other/trendal$exe" --fit "$f.txt" $format) >"$work/other/$f.fit$format"
    cmp -s "$work/x87/$f.fit$format" "$work/other/$f.fit$format" || { echo "compare-builds: --fit $f $format differs" >&2; exit 1; }
    lines=$((lines + $(wc -l <"$work/x87/$f.fit$format")))
  done
  for adapter in vga ega herc; do
    for format in 1 2; do
      # A fitting run, then a hardcopy in the format; the run ends with the script.
      args=(--headless --adapter "$adapter" --series "$work/$f.txt" --keys "e o Esc p $format"
            --screenshot "$f-$adapter-$format.png" --printer "$f-$adapter-$format.prn")
      (cd "$work/x87" && "$x87/trendal" "${args[@]}")
      (cd "$work/other" && runother "$other/trendal$exe" "${args[@]}")
      for ext in png prn; do
        cmp -s "$work/x87/$f-$adapter-$format.$ext" "$work/other/$f-$adapter-$format.$ext" ||
          { echo "compare-builds: $f on $adapter, format $format: the .$ext files differ" >&2; exit 1; }
      done
      runs=$((runs + 1))
    done
  done
done
echo "compare-builds: ${#fixtures[@]} series: --fit, --fit --json and --fit --csv output identical; $runs fitting runs with a hardcopy (3 adapters, 2 formats): screens and printer bytes identical"
echo "compare-builds: $lines lines and $((2 * runs)) files compared, all identical"
