#!/usr/bin/env bash
# One stream of series, three ways: COUNT random series of 3 to 20 points on
# standard input fitted by `trendal --fit - --csv`, by `trendal --fit - --json`
# and by the numpy loop of bench/numpyfit.py, which reads the same stream and
# writes the same JSON Lines (np.polyfit for each degree). For each COUNT
# (10,000, 100,000 and 1,000,000 unless given) each of the three runs once
# into a file, whose lines are counted, then round after round in turn, so
# that they meet the same machine, writing to /dev/null (what is timed is
# the program, not the file system). Then a table of the median wall times,
# the ratios of wall and of processor time (user and system, which other work
# on the machine disturbs less) and the peak memory of each (its largest
# resident set). numpy runs on one thread (OpenBLAS's OPENBLAS_NUM_THREADS=1),
# as trendal does, and without the OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE
# settings that some machines carry (they slow it); from 100,000 series on
# it runs once, into its file (about a minute, and nine at 1,000,000).
#   bash bench/stream.sh [COUNT...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trendal >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)
# Debian's python3, which has python3-numpy.
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 \
  /usr/bin/python3 - "$PWD/build/trendal" "$PWD/bench/numpyfit.py" "$work" "${counts[@]}" <<'PY'
import os, random, statistics, subprocess, sys, time

trendal, numpyfit, work = sys.argv[1:4]
counts = [int(c) for c in sys.argv[4:]]


def stream(count):
    """count series of 3 to 20 points, values with three decimals in 0..10, the
    same every time (a fixed seed), separated by blank lines."""
    path = os.path.join(work, "series-%d.txt" % count)
    random.seed(28)
    with open(path, "w") as f:
        for _ in range(count):
            n = random.randint(3, 20)
            f.write("".join("%.3f %.3f\n" % (random.uniform(0, 10), random.uniform(0, 10)) for _ in range(n)) + "\n")
    return path


def run(command, source, output):
    """Wall time, processor time and peak resident set (MB) of one run."""
    with open(source, "rb") as i, open(output, "wb") as o:
        start = time.perf_counter()
        p = subprocess.Popen(command, stdin=i, stdout=o)
        _, status, usage = os.wait4(p.pid, 0)
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("stream: %s ended with status %d" % (command[0], status))
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def lines(path):
    with open(path, "rb") as f:
        return sum(1 for _ in f)


commands = {
    "csv": [trendal, "--fit", "-", "--csv"],
    "json": [trendal, "--fit", "-", "--json"],
    "numpy": [sys.executable, numpyfit, "-"],
}
rows = []
for count in counts:
    source = stream(count)
    rounds = 9 if count <= 10000 else 7 if count <= 100000 else 3
    numpyrounds = 3 if count <= 10000 else 0
    wall = {k: [] for k in commands}
    cpu = {k: [] for k in commands}
    memory = {k: 0.0 for k in commands}

    def measure(name, output):
        t, c, m = run(commands[name], source, output)
        wall[name].append(t)
        cpu[name].append(c)
        memory[name] = max(memory[name], m)

    for name in commands:
        output = os.path.join(work, "out-" + name)
        measure(name, output)
        expected = 5 * count + 1 if name == "csv" else count
        if lines(output) != expected:
            sys.exit("stream: %s wrote %d lines, not %d" % (name, lines(output), expected))
        os.remove(output)
    for name in commands:  # the first runs, into files, are not timed but where numpy runs once
        if name != "numpy" or numpyrounds > 0:
            wall[name].clear()
            cpu[name].clear()
    for r in range(rounds):
        for name in commands:
            if name != "numpy" or r < numpyrounds:
                measure(name, os.devnull)
    median = {k: statistics.median(v) for k, v in wall.items()}
    processor = {k: statistics.median(v) for k, v in cpu.items()}
    rows.append((count, median, processor, memory))
    print("stream: %d series done" % count, file=sys.stderr)

print("%10s %8s %8s %9s %9s %9s %11s %22s" % ("series", "csv s", "json s", "numpy s", "json/csv", "(cpu)",
                                               "numpy/json", "peak MB csv/json/numpy"))
for count, median, processor, memory in rows:
    print("%10d %8.3f %8.3f %9.2f %9.2f %9.2f %11.1f %8.1f %6.1f %6.1f" % (
        count, median["csv"], median["json"], median["numpy"], median["json"] / median["csv"],
        processor["json"] / processor["csv"], median["numpy"] / median["json"], memory["csv"], memory["json"],
        memory["numpy"]))
for count, median, processor, memory in rows:
    if count == 100000:
        within = median["json"] / median["csv"] <= 1.25
        faster = median["numpy"] / median["json"] >= 20
        print("stream: at 100,000 series JSON takes %s 1.25 times the time of CSV, and is %s 20 times as fast as numpy" % (
            "at most" if within else "MORE than", "at least" if faster else "NOT"))
PY
