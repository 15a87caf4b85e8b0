#!/usr/bin/env bash
# The batch fit beside numpy: COUNT random series (10,000) fitted in one
# `trendal --fit FILE... --json` run and by a numpy loop doing the same five
# fits with the same files in and JSON Lines out (bench/numpyfit.py), timed
# by hyperfine; then the same series as one stream on standard input
# (`--fit -`); then one --fit of one file beside --version. Prints hyperfine's
# figures and the ratios. numpy runs without the OPENBLAS_CORETYPE and
# OPENBLAS_L2_SIZE settings that some machines carry (they slow it).
#   bash bench/batch.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-10000}"
bash scripts/setup.sh --bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trendal >/dev/null
trendal="$PWD/build/trendal"
numpyfit="$PWD/bench/numpyfit.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The series: 1 to 20 points each, values with three decimals in 0..10, the
# same every time (a fixed seed); a file each, and all of them as one stream.
python3 - "$count" <<'PY'
import os, random, sys
random.seed(21)
os.mkdir("series")
with open("all.txt", "w") as stream:
    for i in range(int(sys.argv[1])):
        n = random.randint(1, 20)
        text = "".join("%.3f %.3f\n" % (random.uniform(0, 10), random.uniform(0, 10)) for _ in range(n))
        with open("series/%05d.txt" % i, "w") as f:
            f.write(text)
        stream.write(text + "\n")
PY
# (hyperfine runs the commands through the shell, which expands series/*:
# ten thousand names are more than one argument may hold.)
numpy="env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 $numpyfit"  # Debian's, with python3-numpy

# Both write a JSON line a series.
[ "$("$trendal" --fit series/* --json | wc -l)" = "$count" ] || { echo "batch: trendal did not write $count lines" >&2; exit 1; }
[ "$($numpy series/* | wc -l)" = "$count" ] || { echo "batch: numpy did not write $count lines" >&2; exit 1; }

ratio() {  # hyperfine's JSON export: the mean of the second command over the first
  python3 -c 'import json, sys; r = json.load(open(sys.argv[1]))["results"]; print("%.1f" % (r[1]["mean"] / r[0]["mean"]))' "$1"
}
echo "== $count series, a file each: trendal --fit FILE... --json beside numpy"
hyperfine --warmup 1 --runs 10 --export-json files.json -n trendal "$trendal --fit series/* --json" -n numpy "$numpy series/*"
echo "batch: trendal is $(ratio files.json) times as fast as numpy ($count files)"
echo "== $count series on standard input: trendal --fit - --json beside numpy"
hyperfine --warmup 1 --runs 10 --export-json stream.json -n trendal "$trendal --fit - --json <all.txt" -n numpy "$numpy - <all.txt"
echo "batch: trendal is $(ratio stream.json) times as fast as numpy ($count series on standard input)"
echo "== one file: trendal --fit FILE beside trendal --version"
hyperfine -N --warmup 20 --runs 300 "$trendal --fit series/00000.txt" "$trendal --version"
