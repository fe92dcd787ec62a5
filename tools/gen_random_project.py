#!/usr/bin/env python3
"""Random but valid Drellow projects, for comparing the program with the reference calculation.

A project has 1 to 6 zones (now and then none) with runoff rows of catalog kinds (coefficient texts drawn from small
pools so that rows of different zones merge, or stay apart over a text such as 0.5 against 0.50)
and LID rows whose names repeat across zones. Its region has a control-rate table: one of the
database's, or a table from a custom control-rate file written into a private copy of the program
folder (overriding a database region or adding a new one). A few projects carry one invalid cell
(a letter in a number, a blank LID name), so that the calculation stops there.

Standard library only. Used as a module by tests/reference/run_reference_check.py, or on its
own:  gen_random_project.py OUT_DIR --program-folder DIR --rates-csv CSV [--count N] [--seed S]
"""
import argparse
import csv
import os
import random
import shutil
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_calc as ref  # noqa: E402

LID_CATALOG = "LID设施定义.txt"


class Catalogs:
    """What the generator draws from: runoff kinds with their defaults, LID facilities, regions."""

    def __init__(self, program_folder, rates_csv):
        runoff = ref.read_lines(os.path.join(program_folder, ref.CATALOG_FOLDER, ref.DEFAULT_CONFIG + ".txt"))
        kinds = ref.split_pipes(ref.key_value(runoff, "汇水面种类"), strict=True)
        phis = ref.split_pipes(ref.key_value(runoff, "雨量径流系数默认值"), strict=True)
        psis = ref.split_pipes(ref.key_value(runoff, "流量径流系数默认值"), strict=True)
        self.kinds = [(k, phis[i] if i < len(phis) else "0.5", psis[i] if i < len(psis) else "0.5")
                      for i, k in enumerate(kinds)]
        self.lids = []
        for line in ref.read_lines(os.path.join(program_folder, LID_CATALOG)):
            t = ref.trim(line)
            if t == "" or t.startswith("//"):
                continue
            fields = ref.split_pipes(line, strict=True) + ["", "", ""]
            self.lids.append((fields[0], fields[1], fields[2]))
        self.regions = []
        with open(rates_csv, encoding="utf-8", newline="") as f:
            for row in csv.DictReader(f):
                self.regions.append((row["province"].strip(), row["city"].strip(), row["data1"]))


def _decimal_text(rng, low, high, decimals):
    value = rng.uniform(low, high)
    text = "%.*f" % (decimals, value)
    if decimals and rng.random() < 0.5:
        text = text.rstrip("0").rstrip(".") or "0"
    return text


def _area(rng, largest=20000):
    r = rng.random()
    if r < 0.1:
        text = "0"
    elif r < 0.45:
        text = str(rng.randint(1, largest))
    elif r < 0.9:
        text = _decimal_text(rng, 0.01, largest, rng.choice([1, 2]))
    elif r < 0.95:
        text = _decimal_text(rng, 0.5, 300, 2)
    else:   # three decimals: ties at the second one for the formats and RoundHalfUp
        text = rng.choice(["1.005", "2.675", "0.125", "10.125", "1.115", "0.015"])
    if rng.random() < 0.02 and text != "0":
        text = "-" + text   # nothing forbids it; rounding then goes toward zero in RoundHalfUp
    if rng.random() < 0.05:
        text = " " + text + " "
    return text


def _coefficient_pool(rng, default):
    pool = [default, default, default]
    if rng.random() < 0.5:
        pool.append(rng.choice(["0.5", "0.50", "0.85", "0.3", "0.15", "1", "0.123", "0.6", "0",
                                "0.1235", "0.12345", "0.2675", "0.0005"]))
    if rng.random() < 0.2:
        pool.append(default + "0" if "." in default else default + ".0")
    return pool


def _custom_table(rng):
    """rate=rainfall fields, ascending in both."""
    count = 1 if rng.random() < 0.04 else rng.randint(2, 9)
    rate = rng.choice([40, 45, 50, 55, 60])
    rain = rng.uniform(3, 20)
    fields = []
    for _ in range(count):
        rate_text = ("%g" % rate)
        rain_text = "%.*f" % (rng.choice([0, 1, 1, 1, 2]), rain)
        fields.append("%s=%s" % (rate_text, rain_text))
        rate += rng.choice([5, 5, 5, 2.5, 3, 10])
        rain = float(rain_text) + rng.uniform(0.5, 14)
    if count > 2 and rng.random() < 0.1:
        # Two rainfalls equal (at four decimals): extrapolating through them divides by zero.
        i = rng.choice([0, count - 2])
        rate_text, rain_text = fields[i].split("=")
        fields[i + 1] = "%s=%s" % (fields[i + 1].split("=")[0], rng.choice([rain_text, rain_text + "00004"
                                                                             if "." in rain_text else rain_text]))
    return fields


def _zone_rows(rng, cat, kind_pool, coeff, lid_pool, old_format):
    runoff = []
    for _ in range(rng.choice([0, 1, 2, 2, 3, 3, 4, 5, 6])):
        kind = rng.choice(kind_pool)
        runoff.append([kind, rng.choice(coeff[kind][0]), rng.choice(coeff[kind][1]), _area(rng), ""])
    lid = []
    for _ in range(rng.choice([0, 1, 1, 2, 2, 3, 4])):
        name, porosity, ss = rng.choice(lid_pool)
        depth = rng.choice(["0.1", "0.2", "0.3", "0.15", "1.5", "3", "0", "0.25"])
        if rng.random() < 0.15:
            porosity = rng.choice(["40", "30", "100"])
        if rng.random() < 0.15:
            ss = rng.choice(["60", "0", "85", "72.5"])
        safety = rng.choice(["100", "100", "100", "90", "110"])
        catchment = _area(rng)
        area = _area(rng, 1500) if rng.random() < 0.8 else catchment
        stale = rng.choice(["0", "0", "12.5", ""])
        row = [name, catchment, area, depth, porosity, ss, safety, stale, ""]
        if old_format:
            del row[6]
        lid.append(row)
    return runoff, lid


def _break_one_cell(rng, zones, old_format):
    """Make one cell invalid; the reference finds which cell stops the run first."""
    zone = rng.choice(zones)
    runoff, lid = zone[1], zone[2]
    use_lid = rng.random() < 0.5
    if use_lid:
        if not lid:
            lid.append(["蓄水池", "10", "10", "1", "100", "80"] + ([] if old_format else ["100"]) + ["0", ""])
        row = rng.choice(lid)
        column = rng.choice([0, 1, 2, 3, 4, 5] + ([] if old_format else [6]))
    else:
        if not runoff:
            runoff.append(["绿地", "0.15", "0.25", "100", ""])
        row = rng.choice(runoff)
        column = rng.choice([1, 2, 3])
    if column == 0:
        row[0] = rng.choice(["", "  "])
    else:
        row[column] = rng.choice(["12a", "abc", "", "1.2.3", "5 6", "0..5", "1,5"])


def _aim_at_table_rainfall(rng, zone, table_fields, old_format):
    """Storage that achieves a rainfall of the table exactly, or within the four-decimal tolerance
    of the direct lookup, or just outside it."""
    _, rain = rng.choice(table_fields).split("=")
    phi = rng.choice(["0.5", "0.25", "0.8"])
    offset = rng.choice(["0", "0", "0.00004", "-0.00004", "0.0002", "-0.0002"])
    area = (Decimal(rain) + Decimal(offset)) * Decimal(phi)
    zone[1][:] = [["硬屋面", phi, "1", "1000", ""]]
    row = ["雨水罐", "1000", format(area, "f"), "1", "100", "80", "100", "0", ""]
    if old_format:
        del row[6]
    zone[2][:] = [row]


def random_project(rng, cat, base_folder, work_dir, index):
    """Writes one project (and, when its region needs it, a program folder of its own).

    Returns (project_path, program_folder, lines)."""
    program_folder = base_folder
    custom_lines = None
    r = rng.random()
    province, city, _ = rng.choice(cat.regions)
    if r < 0.45:
        custom_lines = []
        if r >= 0.25:
            province, city = rng.choice([("测试省", "测试市"), ("自定省", "甲市"), ("湖北", "自定市")])
        if rng.random() < 0.3:   # an earlier line for the same region: the later one wins
            custom_lines.append("|".join([province, city] + _custom_table(rng)))
        if rng.random() < 0.3:
            other = rng.choice(cat.regions)
            custom_lines.append("|".join([other[0], other[1]] + _custom_table(rng)))
        custom_lines.append("|".join([province, city] + _custom_table(rng)))
        program_folder = os.path.join(work_dir, "program_%03d" % index)
        os.makedirs(os.path.join(program_folder, ref.CATALOG_FOLDER), exist_ok=True)
        shutil.copyfile(os.path.join(base_folder, LID_CATALOG), os.path.join(program_folder, LID_CATALOG))
        for name in os.listdir(os.path.join(base_folder, ref.CATALOG_FOLDER)):
            shutil.copyfile(os.path.join(base_folder, ref.CATALOG_FOLDER, name),
                            os.path.join(program_folder, ref.CATALOG_FOLDER, name))
        with open(os.path.join(program_folder, ref.CUSTOM_RATE_FILE), "wb") as f:
            text = "".join(line + "\r\n" for line in custom_lines)
            if rng.random() < 0.2:
                text = "\r\n  \r\n" + text   # blank lines are skipped
            f.write(b"\xef\xbb\xbf" + text.encode("utf-8") if rng.random() < 0.2 else text.encode("gbk"))

    if custom_lines is not None:
        table_fields = custom_lines[-1].split("|")[2:]
    else:
        table_fields = next(d for p, c, d in cat.regions if p == province and c == city).split("|")

    old_format = rng.random() < 0.1
    kinds = rng.sample(cat.kinds, rng.randint(2, min(8, len(cat.kinds))))
    kind_pool = [k[0] for k in kinds]
    coeff = {k: (_coefficient_pool(rng, phi), _coefficient_pool(rng, psi)) for k, phi, psi in kinds}
    if rng.random() < 0.15:
        extra = rng.choice(["自定义 地面", "", "其他", '路面"旧"', "A|B"])
        kind_pool.append(extra)
        coeff[extra] = (["0.5", "0.7"], ["0.5"])
    lid_pool = rng.sample(cat.lids, rng.randint(1, 5))
    if rng.random() < 0.2:
        lid_pool.append(rng.choice([("雨水 花园", "100", "60"), (" 雨水罐", "100", "80"), ('池"1"|2', "40", "50")]))

    zones = []
    for z in range(0 if rng.random() < 0.03 else rng.randint(1, 6)):   # no zone: an all-zero site
        if rng.random() < 0.6:
            name = "第%d汇水分区" % (z + 1)
        else:
            name = rng.choice(["住宅区", "商业区", "绿 地 区", "道路", "A区", "学校", "区=1", " 前后空格 "])
        runoff, lid = _zone_rows(rng, cat, kind_pool, coeff, lid_pool, old_format)
        zones.append((name, runoff, lid))
    if len(zones) > 1 and rng.random() < 0.5:   # a row copied into another zone: merges for sure
        src, dst = rng.sample(zones, 2)
        if src[1]:
            dst[1].append(list(rng.choice(src[1])))
        if src[2]:
            dst[2].append(list(rng.choice(src[2])))
    if zones and rng.random() < 0.12:
        _aim_at_table_rainfall(rng, rng.choice(zones), table_fields, old_format)
    if zones and rng.random() < 0.08:
        _break_one_cell(rng, zones, old_format)

    heads = [f.split("=")[0] + "%" for f in table_fields]
    t = rng.random()
    target = rng.choice(heads) if t < 0.8 else ("" if t < 0.9 else "77.7%")
    safety = rng.choice(["100"] * 5 + ["90", "110", "120", "95.5", "abc", "", " 80 "])

    # Keys compare without regard to letter case; the first line with a key wins.
    lines = [rng.choice(["SIGN", "SIGN", "Sign", "sign"]) + "=" + ref.SIGNATURE]
    if not old_format:
        lines.append(rng.choice(["DATA_VERSION", "DATA_VERSION", "data_version"]) + "=1.00")
    lines += ["省=" + province, "市=" + city, "径流系数配置文件=" + ref.DEFAULT_CONFIG,
              "安全系数=" + safety, "年径流总量控制率=" + target, "汇水分区个数=%d" % len(zones)]
    for i, (name, runoff, lid) in enumerate(zones, start=1):
        lines.append("%d-分区名称=%s" % (i, name))
        lines.append("%d-径流系数=%s" % (i, ref.join_pipes([ref.join_pipes(r, False) for r in runoff], False)
                                      if runoff else ""))
        lines.append("%d-LID设施=%s" % (i, ref.join_pipes([ref.join_pipes(r, False) for r in lid], False)
                                      if lid else ""))

    if rng.random() < 0.15:   # later duplicates, lines without a key, a zone beyond the count
        lines += ["安全系数=5", "没有等号的行", "%d-分区名称=多余" % (len(zones) + 1),
                  "%d-径流系数=%s" % (len(zones) + 1, ref.join_pipes(["绿地|0.15|0.25|abc|"], False)),
                  "1-分区名称=重复", "汇水分区个数=9"]

    e = rng.random()
    ending = "\n" if rng.random() < 0.1 else "\r\n"
    text = "".join(line + ending for line in lines)
    if e < 0.1:
        data = b"\xef\xbb\xbf" + text.encode("utf-8")
    elif e < 0.15:
        data = b"\xff\xfe" + text.encode("utf-16-le")
    else:
        data = text.encode("gbk")
    path = os.path.join(work_dir, "project_%03d.txt" % index)
    with open(path, "wb") as f:
        f.write(data)
    return path, program_folder, lines


def defined_project(rng, cat, base_folder, rates_csv, work_dir, index):
    """A random project whose outcome the reference can tell: (path, folder, expected result)."""
    while True:
        path, folder, lines = random_project(rng, cat, base_folder, work_dir, index)
        try:
            return path, folder, ref.calculate_project(ref.read_lines(path), folder, rates_csv)
        except ref.Undefined:
            if folder != base_folder:
                shutil.rmtree(folder)
            continue


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write random Drellow projects.")
    parser.add_argument("out_dir")
    parser.add_argument("--program-folder", required=True)
    parser.add_argument("--rates-csv", required=True)
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args(argv)
    os.makedirs(args.out_dir, exist_ok=True)
    rng = random.Random(args.seed)
    cat = Catalogs(args.program_folder, args.rates_csv)
    for i in range(args.count):
        path, folder, _ = defined_project(rng, cat, args.program_folder, args.rates_csv, args.out_dir, i)
        print(path + ("\t" + folder if folder != args.program_folder else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
