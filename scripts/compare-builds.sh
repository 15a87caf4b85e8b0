#!/usr/bin/env bash
# Compares the x87 build with the software extended build: the --fit texts
# and exchange counts of COUNT random series (tools/fitcheck.cpp), the --fit
# output of the program itself, and the screens and printer bytes of fitting
# runs on the VGA, EGA and Hercules adapters. Any difference fails.
#   scripts/compare-builds.sh [X87_BUILD [SOFT_BUILD [COUNT]]]   (build build-soft 3000)
set -euo pipefail
cd "$(dirname "$0")/.."
x87="${1:-build}" soft="${2:-build-soft}" count="${3:-3000}"
for b in "$x87" "$soft"; do
  [ -x "$b/trendal" ] && [ -x "$b/trendal_fitcheck" ] || { echo "compare-builds: $b/trendal or $b/trendal_fitcheck missing" >&2; exit 2; }
done
x87="$(cd "$x87" && pwd)" soft="$(cd "$soft" && pwd)"
grep -qx "extended precision: x87" <("$x87/trendal" --version) || { echo "compare-builds: $x87 is not the x87 build" >&2; exit 1; }
grep -qx "extended precision: software" <("$soft/trendal" --version) || { echo "compare-builds: $soft is not the software build" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/x87" "$work/soft"

# 1. Many random series through the --fit path, in one process per build.
"$x87/trendal_fitcheck" "$count" "$work/x87" >"$work/x87/fits.txt" 2>"$work/x87/fits.log"
"$soft/trendal_fitcheck" "$count" "$work/soft" >"$work/soft/fits.txt" 2>/dev/null
if ! cmp -s "$work/x87/fits.txt" "$work/soft/fits.txt"; then
  echo "compare-builds: the fit texts differ:" >&2
  diff "$work/x87/fits.txt" "$work/soft/fits.txt" | head -20 >&2
  exit 1
fi
echo "compare-builds: $count random series: $(wc -l <"$work/x87/fits.txt") lines of fit texts and exchange counts identical"
sed 's/^fitcheck: /compare-builds: /' "$work/x87/fits.log"

# 2. Fixtures for the program itself: the sample, a crowded top of the range,
# few distinct abscissae, nearly equal abscissae, a full random series.
cp tests/data/sample.txt "$work/sample.txt"
printf '8 1\n8.5 2\n9 4\n9.5 3\n10 6\n8.25 1.5\n9.75 5\n8.75 2.5\n' >"$work/crowded.txt"
printf '2 1\n2 3\n7 5\n7 4\n2 2\n' >"$work/twoabscissae.txt"
printf '5.001 1\n5.002 2\n5.003 2.5\n5.004 2\n5.005 9\n5.006 1\n' >"$work/nearlyequal.txt"
printf '0.3 9.1\n1.7 2.2\n2.4 7.7\n3.1 0.4\n3.3 5.9\n4.8 6.6\n5.2 1.1\n5.9 8.8\n6.1 3.3\n6.6 4.4\n' >"$work/random.txt"
printf '7.2 0.9\n7.7 9.9\n8.1 2.5\n8.6 7.1\n9.0 0.2\n9.3 9.6\n9.6 4.8\n9.8 3.3\n9.9 6.4\n10 1.2\n' >>"$work/random.txt"
fixtures=(sample crowded twoabscissae nearlyequal random)

runs=0
for f in "${fixtures[@]}"; do
  "$x87/trendal" --fit "$work/$f.txt" >"$work/x87/$f.fit"
  "$soft/trendal" --fit "$work/$f.txt" >"$work/soft/$f.fit"
  cmp -s "$work/x87/$f.fit" "$work/soft/$f.fit" || { echo "compare-builds: --fit $f differs" >&2; exit 1; }
  for adapter in vga ega herc; do
    for format in 1 2; do
      for b in x87 soft; do
        dir="$x87"; [ "$b" = soft ] && dir="$soft"
        # A fitting run, then a hardcopy in the format; the run ends with the script.
        (cd "$work/$b" && "$dir/trendal" --headless --adapter "$adapter" --series "$work/$f.txt" \
          --keys "e o Esc p $format" --screenshot "$f-$adapter-$format.png" --printer "$f-$adapter-$format.prn")
      done
      for ext in png prn; do
        cmp -s "$work/x87/$f-$adapter-$format.$ext" "$work/soft/$f-$adapter-$format.$ext" ||
          { echo "compare-builds: $f on $adapter, format $format: the .$ext files differ" >&2; exit 1; }
      done
      runs=$((runs + 1))
    done
  done
done
echo "compare-builds: ${#fixtures[@]} series: --fit output identical; $runs fitting runs with a hardcopy (3 adapters, 2 formats): screens and printer bytes identical"
