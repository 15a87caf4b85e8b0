# The batch fit of `trendal --fit FILE... --json` done with numpy, for
# bench/batch.sh to time beside it: the same series files in ("-" standard
# input, series separated by blank lines), the five least-squares fits of
# degrees 1..5 of each (np.polyfit), and a JSON line a series out with its
# file, series number, points, each degree's coefficients a0..an and its
# root-mean-square error Q. (numpy solves in double precision by an SVD, so
# its last digits are its own; the work is the same.)
import json
import sys
import warnings

import numpy as np

warnings.simplefilter("ignore", np.RankWarning)


def points(lines):
    t, y = [], []
    for line in lines:
        fields = line.split("#", 1)[0].replace(",", " ").replace(";", " ").split()
        if fields:
            t.append(float(fields[0]))
            y.append(float(fields[1]))
    return np.array(t), np.array(y)


def series(path):
    if path != "-":
        with open(path, encoding="utf-8-sig") as f:
            yield points(f)
        return
    block = []
    for line in sys.stdin:
        if line.strip():
            block.append(line)
        elif block:
            yield points(block)
            block = []
    if block:
        yield points(block)


def main():
    out = sys.stdout
    for path in sys.argv[1:]:
        for k, (t, y) in enumerate(series(path), 1):
            fits = []
            for n in range(1, 6):
                c = np.polyfit(t, y, n)
                q = float(np.sqrt(np.mean((np.polyval(c, t) - y) ** 2)))
                fits.append({"degree": n, "coefficients": [float(a) for a in c[::-1]], "q": q})
            pairs = [[float(a), float(b)] for a, b in zip(t, y)]
            out.write(json.dumps({"file": path, "series": k, "points": pairs, "fits": fits}) + "\n")


main()
