# Reads the CSV that `trendal --fit ... --csv` writes with Python's csv
# module and writes it out as JSON, for the tests to set beside --json:
# {"header": [...], "rows": [{field: value, ...}, ...]}, the numbers of each
# row as float() and int() read them, empty fields as null.
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    reader = csv.DictReader(f)
    rows = []
    for row in reader:
        out = {}
        for name, value in row.items():
            if value == "":
                out[name] = None
            elif name in ("series", "degree", "exchanges"):
                out[name] = int(value)
            elif name == "q" or (name[0] == "c" and name[1:].isdigit()):
                out[name] = float(value)
            else:
                out[name] = value
        rows.append(out)
    json.dump({"header": reader.fieldnames, "rows": rows}, sys.stdout)
