#!/usr/bin/env python3
"""drellow-cli against the independent Python reference, on random projects it has never seen.

Generates --count projects with a fixed --seed (tools/gen_random_project.py), runs
`drellow-cli calc PROJECT --json --program-folder DIR` on each and compares every record's
rows and results, the target, the site pollution text, and for a stopped run the invalid cell.
On a mismatch it prints the project and the first difference, and exits 1.
"""
import argparse
import concurrent.futures
import json
import os
import random
import subprocess
import sys
import tempfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))
import gen_random_project as gen  # noqa: E402
import reference_calc as ref  # noqa: E402


def check_reference_on_known_values():
    """The oracle itself must reproduce the worked examples before it may judge anything."""
    rhu = ref.round_half_up
    assert rhu(0.12345, 3) == 0.123 and rhu(0.1235, 3) == 0.124
    assert rhu(2.675, 2) == 2.68 and rhu(-1.25, 1) == -1.2
    assert ref.fmt2(2.675) == "2.68" and ref.fmt2(1.005) == "1.01" and ref.fmt3(0.9) == "0.9"
    assert ref.fmt5(0.03015) == "0.03015" and ref.fmt_pct(87.825) == "87.83%" and ref.fmt_00(1000) == "1000.00"
    assert ref.fmt_g(0.1 + 0.2) == "0.3" and ref.fmt_g(150.0) == "150" and ref.fmt_g(33.5) == "33.5"
    table = [("80", "25.2"), ("85", "33.5"), ("90", "45.0")]
    p, e = ref.interpolate_control_rate(table, 33.50004)
    assert p == 85 and e.startswith("直接查控制率")
    p, e = ref.interpolate_control_rate(table, 40)
    assert abs(p - 87.826086956) < 1e-6 and e.endswith("=[(40-33.5)×(90%-85%)÷(45-33.5)]+85%\r\n=87.83%")
    p, _ = ref.interpolate_control_rate(table, 10)
    assert abs(p - 70.843373) < 1e-5
    p, e = ref.interpolate_control_rate(table, 600)
    assert p == 100 and e.endswith("因此实际年径流总量控制率=100%")
    assert ref.interpolate_control_rate([("80", "25.2")], 30) == (0.0, "")
    zone = ref.Record("z")
    zone.runoff = [["硬屋面", "0.9", "0.85", "1000", ""]]
    ref.calc_zone(zone, "85%", "33.5", {"建筑屋顶": "硬屋面|"}, "100", table)
    assert [zone.result(n) for n in ("雨量综合径流系数φ", "流量综合径流系数ψ", "径流量(m3)", "控制容积(m3)",
                                     "单位面积控制容积(m3/m2)", "实际年径流总量控制率(%)")] == \
        ["0.9", "0.85", "33.5", "30.15", "0.03015", "10%"]
    zone.results = [["占地面积(m2)", "1000"], ["LID设施对SS综合去除率(%)", "60%"],
                    ["实际年径流总量控制率(%)", "85%"], ["雨量综合径流系数φ", "0.6"]]
    site = ref.Record(ref.SITE_NAME)
    site.results = [["年径流污染去除率(%)", "0%"]]
    assert ref.site_pollution(site, [zone]).endswith(
        "=(1000.00×60.00%×85.00%×0.600)÷(1000.00×0.600)×100%=51%") and site.result("年径流污染去除率(%)") == "51%"
    assert ref.split_pipes('"a b"|c d|', strict=False) == ["a b", "c", "d", ""]
    assert ref.split_pipes('"a b"|c d|', strict=True) == ["a b", "c d", ""]
    assert ref.join_pipes(["a b", "c|d", 'e"', ""], strict=False) == '"a b"|"c|d"|"e"""|'


def first_difference(expected, actual, path="$"):
    if type(expected) is not type(actual):
        return "%s: expected %r, program gave %r" % (path, expected, actual)
    if isinstance(expected, dict):
        for key in expected:
            if key not in actual:
                return "%s: program output lacks %r" % (path, key)
            diff = first_difference(expected[key], actual[key], "%s.%s" % (path, key))
            if diff:
                return diff
        return None
    if isinstance(expected, list):
        for i, (e, a) in enumerate(zip(expected, actual)):
            diff = first_difference(e, a, "%s[%d]" % (path, i))
            if diff:
                return diff
        if len(expected) != len(actual):
            return "%s: expected %d items, program gave %d (first extra: %r)" % (
                path, len(expected), len(actual),
                (actual if len(actual) > len(expected) else expected)[min(len(expected), len(actual))])
        return None
    if expected != actual:
        return "%s: expected %r, program gave %r" % (path, expected, actual)
    return None


def compare(expected, returncode, stdout, stderr):
    """None when the program agrees with the reference, else the first difference."""
    want_code = 3 if expected["stopped"] else 0
    if returncode != want_code:
        return "exit code %d, expected %d; stderr: %s" % (returncode, want_code, stderr.strip())
    try:
        actual = json.loads(stdout)
    except ValueError as e:
        return "output is not JSON (%s): %s" % (e, stdout[:300])
    if expected["stopped"]:
        diff = first_difference(expected["stopped"], actual.get("stopped"), "$.stopped")
        if diff:
            return diff
        for record in actual.get("records", []):
            if record.get("results"):
                return "record %s keeps results after a stopped run" % record.get("index")
        # The site is merged up to the failing row; the zones up to the failing one hold their
        # rows with the storage volumes computed so far. Later zones were never reached by the
        # run: what they show is the session's business.
        reached = expected["stopped"]["zone"] + 1
        records = actual.get("records", [])
        if len(records) != len(expected["records"]):
            return "expected %d records, program gave %d" % (len(expected["records"]), len(records))
        for want, got in zip(expected["records"][:reached], records[:reached]):
            for key in ("runoff_rows", "lid_rows"):
                diff = first_difference(want[key], got.get(key), "$.records[%d].%s" % (want["index"], key))
                if diff:
                    return diff
        return None
    return first_difference(expected, actual)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--program-folder", required=True)
    parser.add_argument("--rates-csv", default=os.path.join(SOURCE_DIR, "resources", "rainfall", "control_rates.csv"))
    parser.add_argument("--count", type=int, default=150)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--keep", action="store_true", help="keep the generated projects")
    args = parser.parse_args(argv)

    check_reference_on_known_values()
    work = tempfile.mkdtemp(prefix="drellow-ref-")
    rng = random.Random(args.seed)
    cat = gen.Catalogs(args.program_folder, args.rates_csv)
    cases = [gen.defined_project(rng, cat, args.program_folder, args.rates_csv, work, i)
             for i in range(args.count)]

    def run(case):
        path, folder, _ = case
        proc = subprocess.run([args.cli, "calc", path, "--json", "--program-folder", folder],
                              capture_output=True, timeout=120)
        return proc.returncode, proc.stdout.decode("utf-8", "replace"), proc.stderr.decode("utf-8", "replace")

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        outcomes = list(pool.map(run, cases))

    failures = 0
    stopped = 0
    for (path, folder, expected), (code, out, err) in zip(cases, outcomes):
        stopped += bool(expected["stopped"])
        diff = compare(expected, code, out, err)
        if diff is None:
            continue
        failures += 1
        if failures <= 3:
            print("MISMATCH in %s (program folder %s)" % (path, folder))
            print("  " + diff)
            print("  project:")
            for line in ref.read_lines(path):
                print("    " + line)
            custom = os.path.join(folder, ref.CUSTOM_RATE_FILE)
            if os.path.isfile(custom):
                print("  custom control rates:")
                for line in ref.read_lines(custom):
                    print("    " + line)
    print("%d projects (%d stopping at an invalid cell), %d disagree" % (len(cases), stopped, failures))
    if failures == 0 and not args.keep:
        import shutil
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("projects kept in " + work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
