#!/usr/bin/python3
"""The reports of three projects, part by part, against recorded SHA-256 digests.

drellow-cli writes the tables report and the three built-in calculation books for the sample
(3 zones) and for two generated projects of 50 and 1,000 zones (six surfaces and four
facilities a zone, in 湖北-武汉; the same every run). Every part of every document is unzipped
and its digest compared with the file given by --digests, one line a part:
"<project> <document> <part> <sha256>". A difference names the parts that changed.

With --update the digests file is rewritten from what the program writes now: run it only when
the documents are meant to change (tools/update_report_digests.sh does that).
"""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import zipfile

# The books without the contents' layout by LibreOffice: their bytes are the program's alone,
# the same on a machine with LibreOffice and on one without.
DOCUMENTS = [("tables", ["--tables"]), ("book1", ["--book", "1", "--no-page-numbers"]),
             ("book2", ["--book", "2", "--no-page-numbers"]), ("book3", ["--book", "3", "--no-page-numbers"])]


def quote_field(item):
    """A field of a project file's row list, quoted as the program writes it (loose form)."""
    if any(c == '"' or c == "|" or ord(c) <= 32 for c in item):
        return '"' + item.replace('"', '""') + '"'
    return item


def join_loose(items):
    if len(items) == 1 and items[0] == "":
        return '""'
    return "|".join(quote_field(i) for i in items)


def generated_project_lines(zones):
    """Zones of six surfaces and four facilities each, like a large residential site."""
    lines = ["SIGN=Drellow海绵城市设计计算工程文件", "DATA_VERSION=1.00", "省=湖北", "市=武汉",
             "径流系数配置文件=默认", "安全系数=100", "年径流总量控制率=85%", "汇水分区个数=%d" % zones]
    kinds = ["硬屋面", "绿色屋顶", "混凝土或沥青路面及广场", "透水铺装", "绿地", "下沉式绿地"]
    phi = ["0.9", "0.4", "0.9", "0.3", "0.15", "0.15"]
    for z in range(1, zones + 1):
        runoff = [join_loose([kinds[k], phi[k], phi[k], str(500 + 37 * z + 11 * k), ""]) for k in range(len(kinds))]
        lid = [join_loose([name, str(300 + z), str(100 + z), "0.2", "100", "60", "100", "0", ""])
               for name in ["下沉式绿地", "透水铺装", "绿色屋顶", "雨水罐"]]
        lines += ["%d-分区名称=第%d分区 (北)" % (z, z), "%d-径流系数=" % z + join_loose(runoff),
                  "%d-LID设施=" % z + join_loose(lid)]
    return lines


def write_projects(folder, sample):
    projects = [("zones3", sample)]
    for zones in (50, 1000):
        path = os.path.join(folder, "zones%d.txt" % zones)
        with open(path, "wb") as f:
            f.write(("\r\n".join(generated_project_lines(zones)) + "\r\n").encode("gbk"))
        projects.append(("zones%d" % zones, path))
    return projects


def part_digests(cli, program_folder, sample, work):
    digests = {}
    for project, path in write_projects(work, sample):
        for document, options in DOCUMENTS:
            out = os.path.join(work, "%s-%s.docx" % (project, document))
            run = subprocess.run([cli, "report", path, *options, "-o", out, "--program-folder", program_folder],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                sys.exit("drellow-cli report %s %s failed (%d): %s" % (project, document, run.returncode, run.stderr))
            with zipfile.ZipFile(out) as docx:
                for name in sorted(docx.namelist()):
                    digests[(project, document, name)] = hashlib.sha256(docx.read(name)).hexdigest()
            os.remove(out)
    return digests


def read_digests(path):
    digests = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                project, document, name, digest = line.split()
                digests[(project, document, name)] = digest
    return digests


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--program-folder", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--digests", required=True)
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="drellow-digests-") as work:
        now = part_digests(args.cli, args.program_folder, args.sample, work)
    if args.update:
        with open(args.digests, "w", encoding="utf-8") as f:
            f.write("# project document part sha256 (written by tools/update_report_digests.sh)\n")
            for key in sorted(now):
                f.write("%s %s %s %s\n" % (*key, now[key]))
        print("%d parts written to %s" % (len(now), args.digests))
        return 0
    recorded = read_digests(args.digests)
    problems = []
    for key in sorted(set(recorded) | set(now)):
        if key not in now:
            problems.append("missing now: %s %s %s" % key)
        elif key not in recorded:
            problems.append("new part: %s %s %s" % key)
        elif recorded[key] != now[key]:
            problems.append("changed: %s %s %s" % key)
    for p in problems:
        print(p)
    if problems:
        print("%d of %d parts differ from %s" % (len(problems), len(recorded), args.digests))
        return 1
    print("%d parts as recorded" % len(now))
    return 0


if __name__ == "__main__":
    sys.exit(main())
