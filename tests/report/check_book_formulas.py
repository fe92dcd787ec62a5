#!/usr/bin/env python3
"""The three calculation books of a dozen chosen and 40 random projects, read back by python-docx.

For every book of every project: every written formula gives its printed result
(formula_checker.py); the verdict the books state is the one the results support (the site and
every zone: achieved control rate >= target, storage still needed <= 0), and the zones that fall
short are named; the self-assessment ticks the statement that holds; a project of another city
never names the sample cities; every table row is kept whole and header rows repeat; text for
the designer to fill in is highlighted. Exits 1 on the first project that fails, printing it.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import docx
from docx.oxml.ns import qn

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))
import formula_checker as checker  # noqa: E402
import gen_random_project as gen  # noqa: E402
import reference_calc as ref  # noqa: E402

SAMPLE_CITIES = ("长沙", "深圳")


def check_the_checker():
    """The checker must flag the faults a reviewer found before it may pass any book."""
    faulty = [
        "单位硬化面积调蓄容积=630÷5000=0.1 m3/m2",
        "实际年径流总量控制率=(1-0.21)×100%=79.05%",
        "452.18÷16500=0.02741",
        "年径流污染去除率=(53.63%×77.85%)×100%=41.76%",
        "绿色屋顶率=0÷0×100%=0%",
        "雨量综合径流系数φ=()÷()=0",
        "项目占地面积(m2)==0㎡",
        "单位面积=4756.45÷0=0m³/㎡",
        "V=10×43.5×0.512×52700÷10000=1173.74 m³",
    ]
    for text in faulty:
        assert checker.check_text(text)[0], "the checker passed: " + text
    holding = [
        ("实际年径流总量控制率=(1-0.2095)×100%=79.05%", 1),
        ("V=10HφF=10×43.5×0.512×52700÷10000=1173.73 m³。", 1),
        ("达到目标尚需调蓄容积=(控制容积−有效调蓄容积)÷k=(1173.73−1194)÷1=-20.27 m³", 1),
        ("实际年径流总量控制率=[(44.2511-43.5)×(90%-85%)÷(55.5-43.5)]+85%=85.31%", 1),
        ("下沉式绿地率=下沉式绿地面积÷绿地总面积×100%=5400÷21900×100%=24.66%。", 1),
    ]
    for text, count in holding:
        faults, n = checker.check_text(text)
        assert not faults and n == count, "the checker misjudged: %s %s" % (text, faults)


# ---- projects ------------------------------------------------------------------------------

HEAD = ["SIGN=" + ref.SIGNATURE, "DATA_VERSION=1.00", "省=%s", "市=%s", "径流系数配置文件=" + ref.DEFAULT_CONFIG,
        "安全系数=%s", "年径流总量控制率=%s"]

RESIDENTIAL = (["硬屋面|0.9|1|6000|", "绿色屋顶|0.4|0.4|800|", "混凝土或沥青路面及广场|0.9|0.9|4000|",
                "透水铺装|0.3|0.3|1500|", "绿地|0.15|0.25|3000|", "下沉式绿地|0.15|0.25|1200|"],
               ["下沉式绿地|6000|1200|0.2|100|60|100|240|", "透水铺装|1500|1500|0.3|30|80|100|135|",
                "绿色屋顶|800|800|0.1|30|70|100|24|", "雨水罐|1000|20|3|100|80|100|60|"])
COMMERCIAL = (["硬屋面|0.9|1|8000|", "混凝土或沥青路面及广场|0.9|0.9|5000|", "透水铺装|0.3|0.3|2000|",
               "绿地|0.15|0.25|1500|", "下沉式绿地|0.15|0.25|800|"],
              ["下沉式绿地|5000|800|0.25|100|60|100|200|", "透水铺装|2000|2000|0.3|30|80|100|180|",
               "蓄水池|8000|50|3.5|100|80|100|175|"])
PARK = (["绿地|0.15|0.25|12000|", "下沉式绿地|0.15|0.25|3000|", "透水铺装|0.3|0.3|2500|",
         "混凝土或沥青路面及广场|0.9|0.9|1000|", "生物滞留设施|0.15|0.25|400|"],
        ["下沉式绿地|9000|1000|0.1|100|60|100|100|", "生物滞留设施|3000|400|0.2|100|70|100|80|"])
SHORT = (["硬屋面|0.9|1|5000|", "混凝土或沥青路面及广场|0.9|0.9|3000|", "绿地|0.15|0.25|2000|"],
         ["下沉式绿地|2000|300|0.15|100|60|100|0|", "蓄水池|3000|20|2|100|80|100|0|"])
BIG_SURPLUS = (["硬屋面|0.9|1|3000|", "绿地|0.15|0.25|4000|"], ["蓄水池|3000|400|3|100|80|100|0|"])
NO_FACILITIES = (["硬屋面|0.9|1|2000|", "绿地|0.15|0.25|1000|"], [])
ONLY_GREEN = (["绿地|0.15|0.25|1500|"], ["下沉式绿地|0|200|0.2|100|60|100|0|"])
NO_SURFACES = ([], ["雨水罐|0|10|1|100|80|100|0|"])
ODD_DIGITS = (["硬屋面|0.875|0.95|1234.567|", "透水铺装|0.275|0.3|333.333|", "绿地|0.15|0.25|987.654|",
               "下沉式绿地|0.15|0.25|111.111|"],
              ["下沉式绿地|800.5|111.111|0.175|100|65.5|95.5|0|", "透水铺装|333.333|333.333|0.35|27.5|77.5|100|0|"])
HUGE_STORAGE = (["硬屋面|0.9|1|1000|", "绿地|0.15|0.25|500|"], ["蓄水池|1500|100|5|100|80|100|0|"])
TINY_STORAGE = (["硬屋面|0.9|1|10000|"], ["雨水罐|100|1|0.5|100|80|100|0|"])


def project_lines(place, safety, target, zones):
    lines = [HEAD[0], HEAD[1], HEAD[2] % place[0], HEAD[3] % place[1], HEAD[4], HEAD[5] % safety, HEAD[6] % target,
             "汇水分区个数=%d" % len(zones)]
    for i, (name, (runoff, lid)) in enumerate(zones, start=1):
        lines.append("%d-分区名称=%s" % (i, name))
        lines.append("%d-径流系数=%s" % (i, ref.join_pipes(runoff, False) if runoff else ""))
        lines.append("%d-LID设施=%s" % (i, ref.join_pipes(lid, False) if lid else ""))
    return lines


WUHAN = ("湖北", "武汉")
# name, place, safety factor, target, zones, expected verdict: "met", "short", "hidden" (the site
# figure met, a zone short) or None (whatever the results say)
CHOSEN = [
    ("sample", WUHAN, "100", "85%", [("住宅区", RESIDENTIAL), ("商业区", COMMERCIAL), ("公园绿地", PARK)], "met"),
    ("one zone met", WUHAN, "100", "85%", [("住宅区", RESIDENTIAL)], "met"),
    ("one zone short", WUHAN, "100", "85%", [("办公区", SHORT)], "short"),
    ("two of three short", WUHAN, "100", "85%", [("住宅区", RESIDENTIAL), ("办公区", SHORT), ("办公二区", SHORT)], "short"),
    ("surplus hides shortfall", WUHAN, "100", "75%", [("蓄水区", BIG_SURPLUS), ("办公区", SHORT)], "hidden"),
    ("safety 90, no facilities in zone 3", WUHAN, "90", "85%",
     [("住宅区", RESIDENTIAL), ("商业区", COMMERCIAL), ("公园绿地", (PARK[0], []))], None),
    ("safety 85.5, odd digits", ("北京", "北京"), "85.5", "80%", [("甲区", ODD_DIGITS)], None),
    ("zero divisors", WUHAN, "100", "85%", [("绿地区", ONLY_GREEN), ("空分区", NO_SURFACES), ("无设施", NO_FACILITIES)],
     "short"),
    ("safety 0", WUHAN, "0", "85%", [("住宅区", RESIDENTIAL)], None),
    ("above and below the table", WUHAN, "100", "85%", [("大池", HUGE_STORAGE), ("小罐", TINY_STORAGE)], "short"),
    ("no zones", WUHAN, "100", "85%", [], None),
    ("six zones, safety 120", WUHAN, "120", "80%",
     [("区%d" % k, z) for k, z in enumerate([RESIDENTIAL, COMMERCIAL, PARK, ODD_DIGITS, BIG_SURPLUS, SHORT], 1)], None),
]


def write_project(folder, index, lines):
    path = os.path.join(folder, "chosen_%02d.txt" % index)
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("gbk"))
    return path


# ---- reading the books -----------------------------------------------------------------------

def texts(document):
    return ["".join(t.text or "" for t in p.iter(qn("w:t"))).replace(checker.JOINER, "").replace(checker.BREAK, "")
            for p in document.element.body.iter(qn("w:p"))]


def layout_faults(document):
    faults = []
    for table in document.element.body.iter(qn("w:tbl")):
        rows = table.findall(qn("w:tr"))
        for row in rows:
            if row.find(qn("w:trPr") + "/" + qn("w:cantSplit")) is None:
                faults.append("a table row without cantSplit")
                break
        first = "".join(t.text or "" for t in rows[0].iter(qn("w:t"))) if rows else ""
        if first.startswith(("序号", "分区名称")) and rows[0].find(qn("w:trPr") + "/" + qn("w:tblHeader")) is None:
            faults.append("a header row that does not repeat: " + first[:30])
    for run in document.element.body.iter(qn("w:r")):
        text = "".join(t.text or "" for t in run.iter(qn("w:t")))
        if "待填" in text and run.find(qn("w:rPr") + "/" + qn("w:highlight")) is None:
            faults.append("fill-in text without highlight: " + text)
    return faults


def expected_verdict(calc):
    def judged(record):
        results = dict(record["results"])
        try:
            achieved = float(results.get("实际年径流总量控制率(%)", "").rstrip("%"))
            target = float(results.get("目标年径流总量控制率(%)", "").rstrip("%"))
            shortfall = float(results.get("达到目标还需调蓄容积(m3)", ""))
        except ValueError:
            return False
        return achieved >= target and shortfall <= 0
    records = calc["records"]
    site = judged(records[0])
    short = [r["name"] for r in records[1:] if not judged(r)]
    return site, short


def check_book(path, book, calc, city, expected):
    document = docx.Document(path)
    faults, count = checker.check_document(path)
    paragraphs = texts(document)
    body = "\n".join(paragraphs)
    site_met, short = expected_verdict(calc)
    met = site_met and not short
    verdicts = [p for p in paragraphs if p.startswith("结论：本项目")]
    if not verdicts:
        faults.append("no verdict")
    for v in verdicts:
        if v.startswith("结论：本项目达标") != met:
            faults.append("wrong verdict: " + v)
        for name in short:
            if name.strip() and name.strip() not in v:
                faults.append("short zone %r not named: %s" % (name, v))
        if site_met and short and "不能补足" not in v:
            faults.append("a zone's shortfall hidden by the site figure: " + v)
    if expected == "met" and not met or expected in ("short", "hidden") and met:
        faults.append("the chosen project's verdict is not %s" % expected)
    if expected == "hidden" and not site_met:
        faults.append("the chosen project's site figure should be met")
    if city not in SAMPLE_CITIES:
        for sample in SAMPLE_CITIES:
            if sample in body:
                faults.append("names %s in a book of %s" % (sample, city))
    if book == 3:
        ticks = [t for t in (c.text for tbl in document.tables for row in tbl.rows for c in row.cells) if t.startswith("✔")]
        want = "✔1" if met else "✔3"
        if not ticks or any(not t.startswith(want) for t in ticks):
            faults.append("self-assessment ticks %s, expected %s" % (ticks[:1], want))
    faults += layout_faults(document)
    return faults, count


def run_project(cli, project, folder, work, name, city, expected):
    calc = subprocess.run([cli, "calc", project, "--json", "--program-folder", folder],
                          capture_output=True, text=True)
    if calc.returncode != 0:
        return name, None, 0   # a run that stops at a bad cell writes no book
    data = json.loads(calc.stdout)
    faults, count = [], 0
    for book in (1, 2, 3):
        out = os.path.join(work, "%s-book%d.docx" % (os.path.basename(project), book))
        # The contents' page numbers (a LibreOffice layout pass) hold no formula.
        run = subprocess.run([cli, "report", project, "--book", str(book), "-o", out, "--no-page-numbers",
                              "--program-folder", folder],
                             capture_output=True, text=True)
        if run.returncode != 0:
            faults.append("book %d not written: %s" % (book, run.stderr.strip()))
            continue
        f, n = check_book(out, book, data, city, expected)
        faults += ["book %d: %s" % (book, x) for x in f]
        count += n
    return name, faults, count


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--program-folder", required=True)
    parser.add_argument("--rates-csv", default=os.path.join(SOURCE_DIR, "resources", "rainfall", "control_rates.csv"))
    parser.add_argument("--count", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args(argv)
    check_the_checker()

    work = tempfile.mkdtemp(prefix="book-formulas-")
    try:
        jobs = []
        for i, (name, place, safety, target, zones, expected) in enumerate(CHOSEN):
            path = write_project(work, i, project_lines(place, safety, target, zones))
            jobs.append((path, args.program_folder, name, place[1], expected))
        rng = random.Random(args.seed)
        cat = gen.Catalogs(args.program_folder, args.rates_csv)
        random_jobs = []
        for i in range(args.count * 2):   # some stop at a bad cell and write no book
            path, folder, lines = gen.random_project(rng, cat, args.program_folder, work, i)
            city = ref.key_value(lines, "市")
            random_jobs.append((path, folder, "random %d" % i, city, None))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            chosen = list(pool.map(lambda j: run_project(args.cli, j[0], j[1], work, j[2], j[3], j[4]), jobs))
            randoms = list(pool.map(lambda j: run_project(args.cli, j[0], j[1], work, j[2], j[3], j[4]), random_jobs))
        written = [r for r in randoms if r[1] is not None][:args.count]
        if len(written) < args.count:
            print("only %d random projects wrote books" % len(written))
            return 1
        formulas = 0
        for name, faults, count in chosen + written:
            if faults is None:
                print("%s: no book written" % name)
                return 1
            formulas += count
            if faults:
                print("%s:" % name)
                for fault in faults[:20]:
                    print("  " + fault)
                return 1
        print("%d projects, %d formulas, all hold" % (len(chosen) + len(written), formulas))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
