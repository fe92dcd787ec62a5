#!/usr/bin/env python3
"""Derives the daily rainfall series in resources/rainfall/daily/ from the reference data.

For every city of rainfall/control_rates.csv whose table was computed from one station's
daily record, writes that record over the table's window (first to last year of its period):

  daily/<station>.csv   date,precip_mm,tmean_c   (every calendar day of the window; a blank
                        value is missing; tmean_c only where the source has a temperature)
  daily_series.csv      province,city,station,file,first_year,last_year,source
                        (file relative to OUT_DIR)

The files are in the form a user's own daily series takes, so the program's reader reads them
as well as make_raindata does.

Usage: tools/gen_daily_series.py DATA_DIR [OUT_DIR]
  DATA_DIR holds rainfall/control_rates.csv and rainfall/observations/raw/.
"""
import csv
import datetime
import os
import re
import sys


def read_column(path, column):
    values = {}
    with open(path, encoding="utf-8") as f:
        for row in csv.DictReader(f):
            values[row["date"]] = row[column].strip()
    return values


def main():
    data = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else "resources/rainfall"
    raw = os.path.join(data, "rainfall/observations/raw")
    os.makedirs(os.path.join(out, "daily"), exist_ok=True)
    index = []
    with open(os.path.join(data, "rainfall/control_rates.csv"), encoding="utf-8") as f:
        for row in csv.DictReader(f):
            station = row["station"].split()
            first, last = (int(y) for y in row["period"].split("-"))
            if station[0] == "GHCN":
                name = station[1]
                precip = read_column(os.path.join(raw, name + ".csv"), "precip_mm")
                tmean = read_column(os.path.join(raw, name + "_tmean_for_snow_flag.csv"), "tmean_c")
                number = name[-5:]
            elif station[0] == "CMA":
                number = station[1]
                precip = read_column(os.path.join(raw, "CMA%s_tidymet.csv" % number), "precip_mm")
                tmean = {}
            else:
                sys.exit("unknown station kind: " + row["station"])
            file = "daily/" + number + ".csv"
            day = datetime.date(first, 1, 1)
            with open(os.path.join(out, file), "w", encoding="utf-8", newline="") as g:
                g.write("date,precip_mm,tmean_c\n")
                while day.year <= last:
                    key = day.isoformat()
                    g.write("%s,%s,%s\n" % (key, precip.get(key, ""), tmean.get(key, "")))
                    day += datetime.timedelta(days=1)
            source = re.sub("日降水统计", "逐日降水量", row["source_zh"].strip())
            index.append((row["province_short"], row["city_short"], number, file, first, last,
                          source))
    with open(os.path.join(out, "daily_series.csv"), "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["province", "city", "station", "file", "first_year", "last_year", "source"])
        w.writerows(index)


if __name__ == "__main__":
    main()
