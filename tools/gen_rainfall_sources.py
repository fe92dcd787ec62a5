#!/usr/bin/env python3
"""Derives the rainfall database sources in resources/rainfall/ from the reference data:

  regions.csv        province,city,province_sort,city_sort   (short names, source order)
  control_rates.csv  province,city,data1,source              (pairs "rate=rain|...", source_zh)

Usage: tools/gen_rainfall_sources.py DATA_DIR [OUT_DIR]
  DATA_DIR holds regions/china_divisions.csv and rainfall/control_rates.csv.
"""
import csv
import os
import sys


def main():
    data = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else "resources/rainfall"
    os.makedirs(out, exist_ok=True)

    provinces = {}
    regions = []
    with open(os.path.join(data, "regions/china_divisions.csv"), encoding="utf-8") as f:
        for row in csv.DictReader(f):
            p, c = row["province_short"].strip(), row["city_short"].strip()
            if p not in provinces:
                provinces[p] = [len(provinces) + 1, 0]
            provinces[p][1] += 1
            regions.append((p, c, provinces[p][0], provinces[p][1]))
    known = {(p, c) for p, c, _, _ in regions}

    rates = []
    with open(os.path.join(data, "rainfall/control_rates.csv"), encoding="utf-8") as f:
        for row in csv.DictReader(f):
            key = (row["province_short"].strip(), row["city_short"].strip())
            if key not in known:
                sys.exit("control-rate row for an unknown region: %s-%s" % key)
            rates.append((key[0], key[1], row["pairs"].strip(), row["source_zh"].strip()))

    with open(os.path.join(out, "regions.csv"), "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["province", "city", "province_sort", "city_sort"])
        w.writerows(regions)
    with open(os.path.join(out, "control_rates.csv"), "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["province", "city", "data1", "source"])
        w.writerows(rates)


if __name__ == "__main__":
    main()
