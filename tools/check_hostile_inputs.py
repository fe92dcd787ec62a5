#!/usr/bin/python3
"""Hostile and huge inputs against drellow-cli (a release build).

Generates crafted inputs of each kind in a temporary folder -- templates that nest deeply, carry
huge parts or tens of thousands of markers; projects of thousands of zones, megabyte lines,
devices and folders instead of files; zone names with control characters or markers; oversize
or unreadable catalogs and custom control-rate files -- runs drellow-cli on each and checks:

  * it does not crash (no signal, no abort);
  * it gives a correct result (exit 0) or a clear message (non-zero exit, Chinese text on
    stderr), as the case expects;
  * it takes under --seconds of wall time and under --megabytes of peak resident memory
    (measured per process with wait4), running under an address-space limit (ulimit -v);
  * every .docx it writes is a zip whose XML parts a strict parser (xmllint --noout) accepts;
  * it leaves nothing behind in its temporary folder.

Prints one line a case and, with --markdown, the table for bench/README.md. Exit status 1 when
any check fails. Not a test of the test suite: it times things, so it runs by hand:

    tools/check_hostile_inputs.py [--cli build/release/program/drellow-cli] [--markdown]
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIGN = "SIGN=Drellow海绵城市设计计算工程文件"
RUNOFF = '"硬屋面|0.9|1|600|"|"绿地|0.15|0.25|300|"|"下沉式绿地|0.15|0.25|120|"'
LID = '"下沉式绿地|600|120|0.2|100|60|100|24|"|"雨水罐|100|2|3|100|80|100|6|"'
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'

# ---------------------------------------------------------------- builders


def project_text(names, runoff=RUNOFF, lid=LID, count=None):
    lines = [SIGN, "DATA_VERSION=1.00", "省=湖北", "市=武汉", "径流系数配置文件=默认",
             "安全系数=100", "年径流总量控制率=85%",
             "汇水分区个数=%s" % (len(names) if count is None else count)]
    for i, name in enumerate(names, 1):
        lines += ["%d-分区名称=%s" % (i, name), "%d-径流系数=%s" % (i, runoff), "%d-LID设施=%s" % (i, lid)]
    return "\r\n".join(lines) + "\r\n"


def write_text(path, text, bom=True):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write((b"\xef\xbb\xbf" if bom else b"") + text.encode("utf-8"))
    return path


def write_project(folder, name, names, **kw):
    return write_text(os.path.join(folder, name), project_text(names, **kw))


CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                 'officedocument.wordprocessingml.document.main+xml"/></Types>')
RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="word/document.xml"/></Relationships>')


def paragraphs(texts):
    return "".join('<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % t for t in texts)


def document(body):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>%s'
            '</w:body></w:document>' % (W, body))


def write_docx(path, body_xml=None, document_xml=None, extra_parts=()):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", RELS)
        z.writestr("word/document.xml", document_xml if document_xml is not None else document(body_xml))
        for name, data in extra_parts:
            z.writestr(name, data)
    return path


def nested(depth):
    return document(paragraphs(["深"]) + "<w:sdt>" * depth + "</w:sdt>" * depth)


def zero_filled_part(size):
    # Compresses to almost nothing: the unpacked size is what a reader must refuse.
    return document(paragraphs(["大"]) + "<w:p/>" + " " * size)


# ---------------------------------------------------------------- cases

class Case:
    def __init__(self, item, name, args, expect, needs=None, program=None, output=True, seconds=None,
                 megabytes=None, program_option=True):
        self.item, self.name, self.args, self.expect = item, name, args, expect
        self.needs = needs            # text the message must hold (for expect "message")
        self.program = program        # a program folder of the case's own, else the shared one
        self.output = output
        self.seconds = seconds        # a tighter limit than --seconds, where the case has one
        self.megabytes = megabytes    # a tighter limit than --megabytes (memory bounded by the input)
        self.program_option = program_option   # rates-from-daily takes no --program-folder


def build_cases(work, program):
    """Every case: (item, name, arguments, expected outcome)."""
    p = lambda *parts: os.path.join(work, *parts)
    out = p("out.docx")
    cases = []

    def add(item, name, args, expect, **kw):
        cases.append(Case(item, name, args, expect, **kw))

    small = write_project(work, "small.txt", ["屋面区", "绿地区"])
    # What an ordinary run costs on this machine: read the other times against it.
    add("base", "two-zone project (calc)", ["calc", small], "ok")
    add("base", "two-zone project (tables report)", ["report", small, "--tables", "-o", out], "ok")

    # 1. Deep nesting in a template.
    for depth in (200, 300, 200000):
        tpl = write_docx(p("nest%d.docx" % depth), document_xml=nested(depth))
        add(1, "template nested %d deep" % depth, ["report", small, "--book", tpl, "-o", out],
            "ok" if depth < 256 else "message")

    # 2. Many zones: open and calculate up to the project limit; reports up to 1,000 zones.
    for zones in (1000, 1001, 4000, 10000, 10001):
        proj = write_project(work, "z%d.txt" % zones, ["分区%d" % i for i in range(zones)])
        add(2, "project of %d zones (calc)" % zones, ["calc", proj], "ok" if zones <= 10000 else "message")
        if zones <= 10000:
            report = "ok" if zones <= 1000 else "message"
            needs = None if zones <= 1000 else "1000个汇水分区"
            add(2, "project of %d zones (tables report)" % zones,
                ["report", proj, "--tables", "-o", out], report, needs=needs)
            for book in ("1", "3"):
                add(2, "project of %d zones (book %s)" % (zones, book),
                    ["report", proj, "--book", book, "-o", out], report, needs=needs)
    # Zones with many rows: a report lists every row, so it has a limit of its own.
    def rows(count, text):
        return "|".join([text] * count)
    for zones, runoff, lid, expect in ((1000, 30, 20, "message"), (1000, 12, 8, "ok"), (2, 5000, 5000, "ok"),
                                       (5, 5000, 5000, "message")):
        proj = write_project(work, "rows%dx%d.txt" % (zones, runoff + lid), ["分区%d" % i for i in range(zones)],
                             runoff=rows(runoff, '"硬屋面|0.9|1|600|"'),
                             lid=rows(lid, '"雨水罐|100|2|3|100|80|100|6|"'))
        for report in (["--tables"], ["--book", "1"]):
            add(2, "%d zones of %d rows (%s)" % (zones, runoff + lid, " ".join(report).lstrip("-")),
                ["report", proj] + report + ["-o", out], expect,
                needs="报告可列出" if expect == "message" else None)
    proj = write_project(work, "dupes.txt", ["同名"] * 4000)
    add(2, "4,000 zones of one name", ["calc", proj], "ok")
    proj = write_project(work, "count.txt", ["一"], count="999999999")
    add(2, "zone count 999,999,999 over one zone", ["calc", proj], "message")

    # 3. Long lines, devices, folders, sizes.
    proj = write_project(work, "pipes.txt", ["管"], runoff="|" * (2 * 1024 * 1024))
    add(3, "2 MB line of \"|\" as a zone's rows", ["calc", proj], "either")
    proj = write_project(work, "quotes.txt", ["引"], runoff='"' * (2 * 1024 * 1024))
    add(3, "2 MB line of '\"' as a zone's rows", ["calc", proj], "either")
    proj = write_project(work, "rows.txt", ["行"], runoff="|".join(['"绿地|0.15|0.25|1|"'] * 10001))
    add(3, "10,001 rows in one zone", ["calc", proj], "either")
    add(3, "/dev/zero as the project", ["calc", "/dev/zero"], "message", needs="普通文件")
    add(3, "a folder as the project", ["calc", work], "message", needs="普通文件")
    fifo = p("fifo.txt")
    os.mkfifo(fifo)
    add(3, "a named pipe as the project", ["calc", fifo], "message", needs="普通文件")
    big = p("big.txt")
    with open(big, "wb") as f:
        f.write(b"\xef\xbb\xbf" + project_text(["大"]).encode() + b" " * (17 * 1024 * 1024))
    add(3, "17 MB project", ["calc", big], "message", needs="太大")
    add(3, "/dev/zero as the template", ["report", small, "--book", "/dev/zero", "-o", out], "message",
        needs="普通文件")

    # 4. Huge .docx parts and many parts.
    add(4, "template part of 40 MB (zip bomb)",
        ["report", small, "--book", write_docx(p("bomb.docx"), document_xml=zero_filled_part(40 << 20)),
         "-o", out], "message")
    add(4, "template part of 30 MB of blanks",
        ["report", small, "--book", write_docx(p("blank30.docx"), document_xml=zero_filled_part(30 << 20)),
         "-o", out], "either")
    tags = document(paragraphs(["标"]) + "<w:p/>" * 2_500_000)
    add(4, "template of 2.5 million empty paragraphs",
        ["report", small, "--book", write_docx(p("tags.docx"), document_xml=tags), "-o", out], "message")
    parts = [("word/x%d.xml" % i, "<a/>") for i in range(20001)]
    add(4, "template of 20,001 parts",
        ["report", small, "--book", write_docx(p("parts.docx"), paragraphs(["多"]), extra_parts=parts),
         "-o", out], "message")
    with open(p("notzip.docx"), "wb") as f:
        f.write(b"PK\x03\x04" + os.urandom(4096))
    add(4, "template that is not a zip", ["report", small, "--book", p("notzip.docx"), "-o", out], "message")

    # 5. Markers in numbers.
    for count in (5000, 20000):
        tpl = write_docx(p("tok%d.docx" % count), paragraphs(["【**】" * count]))
        add(5, "%d unknown tokens in one paragraph" % count, ["report", small, "--book", tpl, "-o", out], "ok")
    tpl = write_docx(p("tokparas.docx"), paragraphs(["【*0-分区名称*】"] * 20000))
    add(5, "20,000 paragraphs of a zone marker", ["report", small, "--book", tpl, "-o", out], "ok")
    tpl = write_docx(p("tok100k.docx"), paragraphs(["【**】" * 100001]))
    add(5, "100,001 markers", ["report", small, "--book", tpl, "-o", out], "message", needs="100000")
    tpl = write_docx(p("open.docx"), paragraphs(["【*" * 30000]))
    add(5, "30,000 unclosed marker openings", ["report", small, "--book", tpl, "-o", out], "either")

    # A small repeat block copied for every zone of a large project.
    block = paragraphs(["【*分区重复--开始*】"] + ["◆【*k-分区名称*】%d" % i for i in range(20000)]
                       + ["【*分区重复--结束*】"])
    many = write_project(work, "z300.txt", ["分区%d" % i for i in range(300)])
    add(5, "repeat block of 20,000 paragraphs, 300 zones", ["report", many, "--book",
        write_docx(p("block.docx"), block), "-o", out], "message", needs="分区重复")

    # 6 and 7. Project text that XML forbids or that looks like a marker.
    hostile_names = {
        "control characters": ["a\x01b", "c\x0bd", "e\x1ff", "\x00g"],
        "U+FFFE / U+FFFF": ["h\ufffei", "j\uffffk"],
        "XML specials": ["<w:p>&amp;", "]]>\"'", "&#1;"],
        "markers": ["【*0-计算结果表*】", "【*1-分区名称*】", "【*分区开始*】", "【*"],
    }
    for label, names in hostile_names.items():
        proj = write_project(work, "names-%s.txt" % label.replace(" ", "_").replace("/", "_"), names)
        for mode in (["--tables"], ["--book", "1"], ["--variables"]):
            add(6 if label != "markers" else 7, "zone names with %s (%s)" % (label, " ".join(mode)),
                ["report", proj] + mode + ["-o", out], "ok")
    proj = write_project(work, "markers-many.txt", ["【*0-计算结果表*】"] * 300)
    add(7, "300 zones named \"【*0-计算结果表*】\" (tables)", ["report", proj, "--tables", "-o", out], "ok")

    # Catalogs and the custom control-rate file of the program folder.
    def program_copy(name, edit):
        folder = p("prog-" + name)
        shutil.copytree(program, folder, ignore=shutil.ignore_patterns("drellow", "drellow-cli", "*.pdf"))
        edit(folder)
        return folder

    def replace(rel, data):
        def edit(folder):
            target = os.path.join(folder, rel)
            if os.path.isdir(target):
                shutil.rmtree(target)
            elif os.path.exists(target):
                os.remove(target)
            if data == "folder":
                os.makedirs(target)
            elif data == "zero":
                os.symlink("/dev/zero", target)
            else:
                with open(target, "wb") as f:
                    f.write(data)
        return edit

    runoff_rel = os.path.join("汇水面种类和径流系数", "默认.txt")
    custom_rel = "自定义年径流总量控制率.txt"
    catalog_cases = [
        ("LID catalog of 17 MB", "LID设施定义.txt", b" " * (17 << 20), "message"),
        ("LID catalog -> /dev/zero", "LID设施定义.txt", "zero", "message"),
        ("runoff configuration of 17 MB", runoff_rel, b" " * (17 << 20), "message"),
        ("runoff configuration is a folder", runoff_rel, "folder", "message"),
        ("runoff configuration of 2 MB \"|\"", runoff_rel, ("汇水面种类=" + "|" * (2 << 20)).encode("utf-8-sig"), "message"),
        ("runoff configuration of 100,000 default kinds", runoff_rel,
         ("汇水面种类=绿地\r\n默认汇水面种类=" + "|".join("种%d" % i for i in range(100000))).encode("utf-8-sig"), "message"),
        ("LID catalog of 200,000 facilities", "LID设施定义.txt",
         "\r\n".join("设施%d|60|60|40-80" % i for i in range(200000)).encode("utf-8-sig"), "message"),
        ("custom rates of 17 MB", custom_rel, b" " * (17 << 20), "message"),
        ("custom rates -> /dev/zero", custom_rel, "zero", "message"),
        ("custom rates of 100,000 regions", custom_rel,
         "\r\n".join("省%d|市%d|85=40" % (i % 300, i) for i in range(100000)).encode("utf-8-sig"), "ok"),
        ("custom rates, 2 MB line of \"|\"", custom_rel, ("湖北|武汉|" + "|" * (2 << 20)).encode("utf-8-sig"), "message"),
    ]
    for label, rel, data, expect in catalog_cases:
        folder = program_copy(label.replace(" ", "_").replace("/", "_").replace('"', ""), replace(rel, data))
        add("catalogs", label + " (calc)", ["calc", small], expect, program=folder)
        if rel == custom_rel:
            # Listing regions reads no pairs: an overlong table is refused only where it is used.
            listing = "ok" if "line of" in label else expect
            add("catalogs", label + " (regions)", ["regions"], listing, program=folder)
    add_number_cases(add, work)
    add_size_cases(add, work, program_copy, replace, small)
    return cases


def add_number_cases(add, work):
    """Numbers no quantity can have: refused with the cell named, never INF or NaN."""
    p = lambda *parts: os.path.join(work, *parts)
    out = p("out.docx")
    huge = write_project(work, "huge-areas.txt", ["巨"], runoff='"绿地|0.15|0.25|1e308|"|"绿地|0.15|0.25|1e308|"')
    add("numbers", "two surfaces of 1e308 m2 (calc)", ["calc", huge], "message", needs="第1行第4列")
    add("numbers", "two surfaces of 1e308 m2 (tables)", ["report", huge, "--tables", "-o", out], "message",
        needs="汇水面表第1行第4列")
    add("numbers", "two surfaces of 1e308 m2 (book 1)", ["report", huge, "--book", "1", "-o", out], "message",
        needs="超出合理范围")
    tiny = write_project(work, "tiny-area.txt", ["微"], runoff='"绿地|1|1|1e-300|"',
                         lid='"雨水罐|100|1e9|1000|100|80|100|0|"')
    add("numbers", "an area of 1e-300 m2 under 1e12 m3 of storage", ["calc", tiny], "message", needs="超出数值范围")
    largest = write_project(work, "largest.txt", ["大"], runoff='"硬屋面|1|1|1e9|"',
                            lid='"雨水罐|1e9|1e9|1000|100|100|1000|0|"')
    add("numbers", "the largest admitted areas, depth and safety", ["report", largest, "--tables", "-o", out], "ok")
    for label, value in (("1e308", "1e308"), ("3000.5", "3000.5")):
        daily = write_text(p("daily-%s.csv" % label), "日期,降水量\n2001-01-01,%s\n2001-01-02,1\n" % value, bom=False)
        add("numbers", "daily rainfall of %s mm" % label, ["rates-from-daily", daily], "message",
            needs="第2行", program_option=False)
    day = [("%04d-%02d-%02d" % (y, m, d)) for y in (2001, 2002) for m in range(1, 13) for d in range(1, 29)]
    full = write_text(p("daily-utf8.csv"), "日期,降水量（毫米）\n" + "".join("%s,%s\n" % (t, 5 + i % 40)
                      for i, t in enumerate(day)), bom=False)
    add("encoding", "daily rainfall in UTF-8 without a mark, Chinese header", ["rates-from-daily", full],
        "either", program_option=False)
    fullwidth = write_text(p("daily-fullwidth.csv"), "２００１-01-01,5\n2001-01-02,3\n", bom=False)
    add("encoding", "daily rainfall in UTF-8, a first line in full-width digits", ["rates-from-daily", fullwidth],
        "message", needs="２００１-01-01", program_option=False)


def add_size_cases(add, work, program_copy, replace, small):
    """16 MiB of empty lines or separators in every kind of text file: memory about 4x the input."""
    p = lambda *parts: os.path.join(work, *parts)
    size = 16 * 1024 * 1024 - 64
    fills = {"empty lines": b"\n" * size, "CR LF lines": b"\r\n" * (size // 2), '"=" lines': b"=\n" * (size // 2),
             '"|" lines': b"|\n" * (size // 2), 'one line of "|"': b"|" * size,
             "199,000 lines of 80 \"|\"": (b"|" * 80 + b"\n") * 199000}
    for label, data in fills.items():
        name = label.replace(" ", "_").replace('"', "").replace(",", "")
        with open(p("fill-%s.txt" % name), "wb") as f:
            f.write(data)
        add("memory", "project of 16 MiB of %s" % label, ["calc", p("fill-%s.txt" % name)], "either", megabytes=130)
        add("memory", "daily rainfall of 16 MiB of %s" % label, ["rates-from-daily", p("fill-%s.txt" % name)],
            "message", megabytes=130, program_option=False)
        for kind, rel in (("LID catalog", "LID设施定义.txt"), ("runoff configuration", os.path.join("汇水面种类和径流系数", "默认.txt")),
                          ("custom rates", "自定义年径流总量控制率.txt")):
            folder = program_copy("%s-%s" % (kind.replace(" ", "_"), name), replace(rel, data))
            add("memory", "%s of 16 MiB of %s (calc)" % (kind, label), ["calc", small], "either",
                program=folder, megabytes=130)
    lines = "\r\n".join("%s省%d|市%d|75=19.6|80=24.1|85=30.2" % ("安北长大鄂福广海"[i % 8], i // 4, i % 4)
                        for i in range(160000))
    folder = program_copy("custom-160000", replace("自定义年径流总量控制率.txt", lines.encode("utf-8-sig")))
    add("start-up", "custom rates of 160,000 regions (calc)", ["calc", small], "ok", program=folder, seconds=1.0)
    add("start-up", "custom rates of 160,000 regions (regions)", ["regions"], "ok", program=folder, seconds=1.0)


# ---------------------------------------------------------------- running

def has_chinese(text):
    return any("\u4e00" <= c <= "\u9fff" for c in text)


def docx_has_inf(docx):
    try:
        text = zipfile.ZipFile(docx).read("word/document.xml").decode("utf-8", "replace")
    except (zipfile.BadZipFile, KeyError):
        return False
    return re.search(r"(?<![A-Za-z])(-?INF|NAN)(?![A-Za-z])", re.sub(r"<[^>]*>", "", text)) is not None


def strict_xml_problems(docx):
    try:
        z = zipfile.ZipFile(docx)
    except zipfile.BadZipFile as e:
        return ["not a zip: %s" % e]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in z.namelist():
            if not (name.endswith(".xml") or name.endswith(".rels")):
                continue
            path = z.extract(name, tmp)
            r = subprocess.run(["xmllint", "--noout", "--nonet", path], capture_output=True, text=True)
            if r.returncode != 0:
                problems.append("%s: %s" % (name, r.stderr.strip().splitlines()[0] if r.stderr else "rejected"))
    return problems


class MeasuredPopen(subprocess.Popen):
    """Popen whose reaping uses wait4, keeping the child's own peak resident size."""

    peak_rss_mb = 0.0

    def _try_wait(self, wait_flags):
        try:
            pid, sts, usage = os.wait4(self.pid, wait_flags)
        except ChildProcessError:
            pid, sts, usage = self.pid, 0, None
        if pid == self.pid and usage is not None:
            self.peak_rss_mb = usage.ru_maxrss / 1024.0
        return (pid, sts)



def leftovers(tmp):
    """What a run left in its TMPDIR: the user's own folder "drellow-<uid>" stays, empty."""
    left = []
    for name in os.listdir(tmp):
        inside = os.path.join(tmp, name)
        if name == "drellow-%d" % os.geteuid() and os.path.isdir(inside) and not os.path.islink(inside):
            left += [name + "/" + entry for entry in os.listdir(inside)]
        else:
            left.append(name)
    return left


def run_case(cli, case, program, args):
    out_path = case.args[case.args.index("-o") + 1] if "-o" in case.args else None
    if out_path and os.path.exists(out_path):
        os.remove(out_path)
    tmp = tempfile.mkdtemp(prefix="hostile-tmp-")
    # Qt makes "runtime-<user>" in TMPDIR when the session gives no runtime folder: one of its own.
    runtime = tempfile.mkdtemp(prefix="hostile-runtime-")
    env = dict(os.environ, TMPDIR=tmp, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
    env.pop("DRELLOW_RAINFALL_DATABASE", None)
    limit = args.address_space_mb << 20

    def limits():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    command = [cli] + case.args + (["--program-folder", case.program or program] if case.program_option else [])
    start = time.monotonic()
    proc = MeasuredPopen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                            preexec_fn=limits)
    try:
        stdout, stderr = proc.communicate(timeout=args.kill_after)
        timed_out = False
    except subprocess.TimeoutExpired:
        proc.kill()
        stdout, stderr = proc.communicate()
        timed_out = True
    seconds = time.monotonic() - start
    rss_mb = proc.peak_rss_mb
    err = stderr.decode("utf-8", "replace").strip()
    status = proc.returncode
    failures = []
    if timed_out:
        failures.append("killed after %d s" % args.kill_after)
    elif status < 0 or status in (134, 139):
        failures.append("crashed (%s)" % status)
    elif case.expect == "ok" and status != 0:
        failures.append("expected a result, got exit %d" % status)
    elif case.expect == "message" and status == 0:
        failures.append("expected a refusal, got exit 0")
    if status not in (0, None) and not timed_out and not has_chinese(err):
        failures.append("no Chinese message")
    if case.needs and case.needs not in err:
        failures.append("message lacks %r" % case.needs)
    if seconds > min(args.seconds, case.seconds or args.seconds):
        failures.append("%.2f s" % seconds)
    if rss_mb > min(args.megabytes, case.megabytes or args.megabytes):
        failures.append("%.0f MB" % rss_mb)
    # No computed number is ever infinite or not a number, in what is printed or written.
    printed = stdout.decode("utf-8", "replace") + "\n" + err
    if re.search(r"(?<![A-Za-z])(-?INF|NAN|inf|nan)(?![A-Za-z])", printed):
        failures.append("INF or NAN in the output")
    if out_path and os.path.exists(out_path) and status == 0 and docx_has_inf(out_path):
        failures.append("INF or NAN in the document")
    if out_path and os.path.exists(out_path):
        if status != 0:
            failures.append("left a document after a failure")
        failures += strict_xml_problems(out_path)
    left = leftovers(tmp)
    if left and not timed_out:   # a killed run leaves its copies to the next start
        failures.append("left %s in TMPDIR" % ", ".join(sorted(left)[:3]))
    shutil.rmtree(tmp, ignore_errors=True)
    shutil.rmtree(runtime, ignore_errors=True)
    return {"status": status, "seconds": seconds, "rss": rss_mb, "message": err.splitlines()[0] if err else "",
            "failures": failures}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(ROOT, "build/release/program/drellow-cli"))
    parser.add_argument("--program-folder", default=None, help="default: the folder of --cli")
    parser.add_argument("--seconds", type=float, default=2.0)
    parser.add_argument("--megabytes", type=float, default=300.0)
    parser.add_argument("--address-space-mb", type=int, default=2048, help="ulimit -v of each run")
    parser.add_argument("--kill-after", type=int, default=30)
    parser.add_argument("--only", default="", help="run the cases whose name holds this text")
    parser.add_argument("--markdown", action="store_true", help="print the table for bench/README.md")
    args = parser.parse_args()
    program = args.program_folder or os.path.dirname(os.path.abspath(args.cli))
    if not os.access(args.cli, os.X_OK):
        sys.exit("no drellow-cli at %s (build the release preset's drellow-cli first)" % args.cli)

    rows = []
    with tempfile.TemporaryDirectory(prefix="hostile-") as work:
        for case in build_cases(work, program):
            if args.only and args.only not in case.name:
                continue
            r = run_case(args.cli, case, program, args)
            rows.append((case, r))
            verdict = "ok" if not r["failures"] else "FAIL: " + "; ".join(r["failures"])
            print("%-60s exit %-3s %6.2f s %6.0f MB  %s" % (case.name[:60], r["status"], r["seconds"],
                                                            r["rss"], verdict), flush=True)
            if r["message"] and (r["failures"] or r["status"] != 0):
                print("    " + r["message"][:150], flush=True)
    if args.markdown:
        print("\n| item | input | command | exit | time (s) | peak RSS (MB) | outcome |")
        print("| --- | --- | --- | --- | --- | --- | --- |")
        for case, r in rows:
            outcome = "; ".join(r["failures"]) if r["failures"] else (
                "result" if r["status"] == 0 else "message: " + r["message"][:70].replace("|", "\\|"))
            print("| %s | %s | %s | %s | %.2f | %.0f | %s |" % (
                case.item, case.name.replace("|", "\\|"), case.args[0], r["status"], r["seconds"], r["rss"], outcome))
    failed = sum(1 for _, r in rows if r["failures"])
    print("\n%d cases, %d failed" % (len(rows), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
