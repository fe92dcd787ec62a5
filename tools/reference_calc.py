#!/usr/bin/env python3
"""An independent reference calculation of a Drellow project, in plain Python.

It reads a project file the way the program opens it (key file, GBK or a byte-order mark, loose
pipe lists, the old format without the LID safety factor), chooses the region's control-rate
table (the custom file beside the program first, then the database source CSV), and computes
every record as the calculation run does: validation, LID storage, the merge into the whole
site, the zone indicators, the interpolated control rate and the pollution removal rates.

Output (--json) has the shape of `drellow-cli calc PROJECT --json`, so the two can be compared
value for value. Cases whose outcome the program is free to choose (a zero divisor behind a
guard that lets the division happen, a rounding tie in the four-decimal comparison, a negative
value that prints as zero...) raise `Undefined`: a comparison must not be made on them.

Standard library only.
"""
import argparse
import csv
import json
import math
import os
import re
import sys
from decimal import Decimal, ROUND_HALF_UP

SIGNATURE = "Drellow海绵城市设计计算工程文件"
SITE_NAME = "整个地块"
CUSTOM_RATE_FILE = "自定义年径流总量控制率.txt"
CATALOG_FOLDER = "汇水面种类和径流系数"
DEFAULT_CONFIG = "默认"
MSG_NAME = "出错：名称不能为空，计算终止，请检查！"
MSG_NUMBER = "出错：数值有误，计算终止，请检查！"


class Undefined(Exception):
    """The outcome is left to the implementer; no comparison is possible."""


class NotAProject(Exception):
    pass


class RegionNotFound(Exception):
    pass


# --------------------------------------------------------------------------- text files

def decode_text(data):
    """BOM decides the encoding; anything else is GBK. CR LF, LF and CR all end a line."""
    if data.startswith(b"\xef\xbb\xbf"):
        text = data[3:].decode("utf-8")
    elif data.startswith(b"\xff\xfe"):
        text = data[2:].decode("utf-16-le")
    elif data.startswith(b"\xfe\xff"):
        text = data[2:].decode("utf-16-be")
    else:
        text = data.decode("gbk")
    lines = re.split(r"\r\n|\n|\r", text)
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def read_lines(path):
    with open(path, "rb") as f:
        return decode_text(f.read())


def trim(text):
    """Blanks and control characters (codes 0..32) at both ends."""
    a, b = 0, len(text)
    while a < b and ord(text[a]) <= 32:
        a += 1
    while b > a and ord(text[b - 1]) <= 32:
        b -= 1
    return text[a:b]


def key_value(lines, key):
    """First line whose key (text before the first '=') equals key, letter case ignored."""
    wanted = key.casefold()
    for line in lines:
        pos = line.find("=")
        if pos < 0:
            continue
        if line[:pos].casefold() == wanted:
            return line[pos + 1:]
    return ""


# --------------------------------------------------------------------------- pipe lists

def _quoted_item(text, i):
    """text[i] is a double quote: the quoted item and the index after its closing quote."""
    out = []
    i += 1
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"':
            if i + 1 < n and text[i + 1] == '"':
                out.append('"')
                i += 2
                continue
            return "".join(out), i + 1
        out.append(c)
        i += 1
    return "".join(out), i


def split_pipes(text, strict):
    items = []
    n = len(text)
    i = 0

    def is_blank(ch):
        return 1 <= ord(ch) <= 32

    if not strict:
        while i < n and is_blank(text[i]):
            i += 1
    while i < n:
        if text[i] == '"':
            item, i = _quoted_item(text, i)
        else:
            start = i
            if strict:
                while i < n and text[i] != "|":
                    i += 1
            else:
                while i < n and ord(text[i]) > 32 and text[i] != "|":
                    i += 1
            item = text[start:i]
        items.append(item)
        if not strict:
            while i < n and is_blank(text[i]):
                i += 1
        if i < n and text[i] == "|":
            if i + 1 == n:
                items.append("")
            i += 1
            if not strict:
                while i < n and is_blank(text[i]):
                    i += 1
    return items


def join_pipes(items, strict):
    if len(items) == 1 and items[0] == "":
        return '""'
    out = []
    for item in items:
        if strict:
            needs = '"' in item or "|" in item
        else:
            needs = any(ord(c) <= 32 or c in '"|' for c in item)
        out.append('"' + item.replace('"', '""') + '"' if needs else item)
    return "|".join(out)


# --------------------------------------------------------------------------- numbers

_NUMBER = re.compile(r"[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?")


def parse_number(text):
    """A decimal number with blanks around it accepted; None when it is not one."""
    t = text.strip(" ")
    if not _NUMBER.fullmatch(t):
        return None
    return float(t)


def num(text):
    value = parse_number(text)
    if value is None:
        raise ValueError("not a number: %r" % text)
    return value


def _digits15(x):
    """The double as 15 significant decimal digits: what the formatter rounds from."""
    if not math.isfinite(x):
        raise Undefined("non-finite value %r" % x)
    return Decimal(format(x, ".14e"))


def _fixed(x, max_decimals, min_decimals):
    if x == 0:
        d = Decimal(0)
    else:
        d = _digits15(x).quantize(Decimal(1).scaleb(-max_decimals), rounding=ROUND_HALF_UP)
        if d == 0 and x < 0:
            raise Undefined("negative value %r prints as zero" % x)
    negative = d < 0
    text = format(abs(d), "f")
    if "." in text:
        whole, frac = text.split(".")
    else:
        whole, frac = text, ""
    frac = frac.ljust(max_decimals, "0")[:max_decimals]
    while len(frac) > min_decimals and frac.endswith("0"):
        frac = frac[:-1]
    text = whole + ("." + frac if frac else "")
    return ("-" if negative else "") + text


def fmt2(x):      # "###0.##"
    return _fixed(x, 2, 0)


def fmt3(x):      # "###0.###"
    return _fixed(x, 3, 0)


def fmt5(x):      # "###0.#####"
    return _fixed(x, 5, 0)


def fmt_pct(x):   # "###0.##%": the value is not scaled
    return _fixed(x, 2, 0) + "%"


def fmt_00(x):    # "0.00"
    return _fixed(x, 2, 2)


def fmt_000(x):   # "0.000"
    return _fixed(x, 3, 3)


def fmt_f2(x):    # "%.2f"
    return _fixed(x, 2, 2)


def fmt_g(x):
    """General format: at most 15 significant digits, no trailing zeros."""
    if x == 0:
        return "0"
    d = _digits15(x).normalize()
    exponent = d.adjusted()
    if exponent < -4 or exponent >= 15:
        raise Undefined("general format of %r would use an exponent" % x)
    text = format(d, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def round_half_up(x, digits):
    """Scale, round the scaled value to double, truncate, add one at a fraction >= 0.5."""
    p = 10.0 ** digits
    y = x * p
    t = math.trunc(y)
    if y - t >= 0.5:
        t += 1
    return t / p


# --------------------------------------------------------------------------- control rates

def load_rate_table(text):
    """rate=rainfall pairs from the loose-split text; both parts stay texts."""
    pairs = []
    for item in split_pipes(text, strict=False):
        pos = item.find("=")
        if pos < 0:
            pairs.append((item, ""))
        else:
            pairs.append((item[:pos], item[pos + 1:]))
    return pairs


def _fixed4(x):
    """Round to a count of ten-thousandths; a tie is the implementer's business."""
    y = x * 10000.0
    if not math.isfinite(y) or abs(y) > 2.0 ** 62:
        raise Undefined("rainfall out of range")
    f = y - math.floor(y)
    if abs(f - 0.5) < 1e-6:
        raise Undefined("four-decimal rounding tie at %r" % x)
    return int(math.floor(y + 0.5))


def interpolate_control_rate(table, x):
    """(P, E) for the actual design rainfall x."""
    try:
        rains = [num(rain) for _, rain in table]
        rates = [num(rate) for rate, _ in table]
    except ValueError:
        raise Undefined("control-rate table with a text that is not a number")
    xc = _fixed4(x)
    rain_c = [_fixed4(r) for r in rains]
    for i, c in enumerate(rain_c):
        if c == xc:
            p = rates[i]
            return p, "直接查控制率和设计降雨量对应列表，\r\n实际年径流总量控制率=%s" % fmt_pct(p)
    n = len(table)
    x4 = xc / 10000.0
    rain4 = [c / 10000.0 for c in rain_c]
    rate4 = [_fixed4(r) / 10000.0 for r in rates]
    g = fmt_g
    if n == 0:
        return 0.0, ""
    if xc < rain_c[0]:
        if n < 2 or rain_c[1] == rain_c[0]:
            return 0.0, ""
        r1, r2, a1, a2 = rate4[0], rate4[1], rain4[0], rain4[1]
        p = r1 - (r2 - r1) * (a1 - x4) / (a2 - a1)
        e = ("用线性插值法进行估算，\r\n实际年径流总量控制率=%s%%-[(%s%%- %s%% )×(%s-%s)÷(%s-%s)]\r\n=%s%%"
             % (g(r1), g(r2), g(r1), g(a1), g(x4), g(a2), g(a1), fmt_f2(p)))
    elif xc < rain_c[-1]:
        j = next(k for k in range(n) if rain_c[k] > xc)
        if j == 0:
            raise Undefined("control-rate table not in ascending order")
        i = j - 1
        if rain_c[j] == rain_c[i]:
            return 0.0, ""
        p = (x4 - rain4[i]) * (rate4[j] - rate4[i]) / (rain4[j] - rain4[i]) + rate4[i]
        e = ("用线性插值法进行估算，\r\n实际年径流总量控制率=[(%s-%s)×(%s%%-%s%%)÷(%s-%s)]+%s%%\r\n=%s%%"
             % (g(x4), g(rain4[i]), g(rate4[j]), g(rate4[i]), g(rain4[j]), g(rain4[i]), g(rate4[i]),
                fmt_f2(p)))
    else:
        if n < 2 or rain_c[-1] == rain_c[-2]:
            return 0.0, ""
        m = n - 2
        p = (x4 - rain4[-1]) * (rate4[-1] - rate4[m]) / (rain4[-1] - rain4[m]) + rate4[-1]
        e = ("用线性插值法进行估算，\r\n实际年径流总量控制率=(%s-%s)×(%s%%-%s%%)÷(%s-%s)+%s%%\r\n=%s%%"
             % (g(x4), g(rain4[-1]), g(rate4[-1]), g(rate4[m]), g(rain4[-1]), g(rain4[m]),
                g(rate4[-1]), fmt_f2(p)))
    if p < 0:
        p = 0.0
        e += "\r\n" + "由于年径流总量控制率不能小于0，因此实际年径流总量控制率=0%"
    if p > 100:
        p = 100.0
        e += "\r\n" + "由于年径流总量控制率不能大于100%，因此实际年径流总量控制率=100%"
    return p, e


# --------------------------------------------------------------------------- records

class Record:
    def __init__(self, name):
        self.name = name
        self.runoff = []   # rows as lists of cells
        self.lid = []
        self.results = []  # [name, value] in written order

    def result(self, name):
        for key, value in self.results:
            if key == name:
                return value
        return ""


class StopRun(Exception):
    def __init__(self, zone, table, row, column, message):
        super().__init__(message)
        self.info = {"zone": zone, "table": table, "row": row, "column": column, "message": message}


def _check(text, column, zone, table, row):
    if column == 0:
        if trim(text) == "":
            raise StopRun(zone, table, row, column, MSG_NAME)
    elif parse_number(text) is None:
        raise StopRun(zone, table, row, column, MSG_NUMBER)


CATEGORY_KEYS = ["绿地", "广义下沉式绿地", "透水铺装", "硬化地面", "绿色屋顶", "建筑屋顶"]


def calc_zone(record, target_rate, target_rain, categories, safe_text, table):
    res = []
    add = lambda name, value: res.append([name, value])
    add("目标年径流总量控制率(%)", target_rate)
    add("目标设计降雨量(mm)", target_rain)
    h = parse_number(target_rain)
    if h is None:
        raise Undefined("target design rainfall is not a number")

    rows = [(r[0], num(r[1]), num(r[2]), num(r[3])) for r in record.runoff]
    area = {}
    for key in CATEGORY_KEYS:
        kinds = split_pipes(categories.get(key, ""), strict=True)
        total = 0.0
        for kind, _, _, a in rows:
            for k in kinds:
                if k == kind:
                    total += a
        area[key] = total
    green, sunken = area["绿地"], area["广义下沉式绿地"]
    add("下沉式绿地率(%)", "0%" if green == 0 else fmt_pct(sunken * 100 / green))
    add("下沉式绿地面积(m2)", fmt2(sunken))
    add("绿地总面积(m2)", fmt2(green))
    paving, hard = area["透水铺装"], area["硬化地面"]
    if paving != 0 and hard == 0:
        raise Undefined("permeable paving without hard ground")
    add("透水铺装率(%)", "0%" if paving == 0 else fmt_pct(paving * 100 / hard))
    add("透水铺装面积(m2)", fmt2(paving))
    add("硬化地面总面积(m2)", fmt2(hard))
    groof, roof = area["绿色屋顶"], area["建筑屋顶"]
    if groof != 0 and roof == 0:
        raise Undefined("green roof without building roof")
    add("绿色屋顶率(%)", "0%" if groof == 0 else fmt_pct(groof * 100 / roof))
    add("绿色屋顶面积(m2)", fmt2(groof))
    add("建筑屋顶总面积(m2)", fmt2(roof))

    f = 0.0
    for row in rows:
        f += row[3]
    add("占地面积(m2)", fmt2(f))
    add("径流量(m3)", fmt2(f * h / 1000))

    if f == 0:
        phi = psi = 0.0
        add("雨量综合径流系数φ", "0")
        add("流量综合径流系数ψ", "0")
    else:
        s1 = s2 = 0.0
        for _, c1, c2, a in rows:
            s1 += c1 * a
            s2 += c2 * a
        phi, psi = s1 / f, s2 / f
        add("雨量综合径流系数φ", fmt3(phi))
        add("流量综合径流系数ψ", fmt3(psi))

    v = round_half_up(phi, 3) * (f * h / 1000)
    add("控制容积(m3)", fmt2(v))
    f2 = round_half_up(f, 2)
    if f != 0 and f2 == 0:
        raise Undefined("area rounds to zero")
    add("单位面积控制容积(m3/m2)", "0" if f == 0 else fmt5(v / f2))

    lid = [[num(c) if 1 <= i <= 6 else c for i, c in enumerate(r)] for r in record.lid]
    u0 = 0.0
    for r in lid:
        u0 += r[2] * r[3] * r[4] / 100
    add("实际控制容积没乘安全系数(m3)", fmt2(u0))
    u = 0.0
    for r, cells in zip(lid, record.lid):
        ui = r[2] * r[3] * r[4] / 100 * r[6] / 100
        cells[7] = fmt2(ui)
        u += ui
    add("实际控制容积(m3)", fmt2(u))

    safe = parse_number(safe_text)
    k = (100.0 if safe is None else safe) / 100
    add("LID设施容积安全系数(%)", fmt2(k))
    add("实际单位面积控制容积(m3/m2)", "0" if f == 0 else fmt5(u / f2))

    p = 0.0
    if phi != 0 and f != 0:
        phi3 = round_half_up(phi, 3)
        if phi3 == 0:
            raise Undefined("runoff coefficient rounds to zero")
        r_mm = u / phi3 / f * 1000
        add("实际设计降雨量(mm)", fmt2(r_mm))
        if u != 0:
            p, explanation = interpolate_control_rate(table, r_mm)
        else:
            p = (1 - phi) * 100
            explanation = ("当实际控制容积为0时，按雨量综合径流系数φ估算，\r\n实际年径流总量控制率=(1-%s)×100%%=%s"
                           % (fmt3(phi), fmt_pct(p)))
        add("实际年径流总量控制率(%)", fmt_pct(p))
        add("实际年径流总量控制率计算过程", explanation)
    else:
        add("实际设计降雨量(mm)", "0")
        add("实际年径流总量控制率(%)", "0%")
        add("实际年径流总量控制率计算过程", "无计算过程")

    if k == 0:
        raise Undefined("safety factor 0")
    add("达到目标还需调蓄容积(m3)", fmt2((round_half_up(v, 2) - round_half_up(u, 2)) / k))

    t = 0.0
    for r in lid:
        t += r[1]
    if t > 0:
        ss = 0.0
        for r in lid:
            ss += (r[1] / t) * r[5]
        add("LID设施对SS综合去除率(%)", fmt_pct(ss))
        add("年径流污染去除率(%)", fmt_pct(ss * p / 100))
        add("LID汇水分区总面积(m2)", fmt2(t))
    else:
        add("LID设施对SS综合去除率(%)", "0%")
        add("年径流污染去除率(%)", "0%")
    add("单位硬化面积调蓄容积(m3/m2)", "0" if hard <= 0 else fmt2(round_half_up(u, 2) * k / hard))
    record.results = res


def _percent_entry(record, name):
    text = record.result(name)
    if text == "":
        return 0.0
    return num(text[:-1])


def site_pollution(site, zones):
    n_sum = d_sum = 0.0
    a = "整个地块年径流污染去除率\r\n=("
    b = ")÷("
    for z in zones:
        fz = num(z.result("占地面积(m2)"))
        ssz = _percent_entry(z, "LID设施对SS综合去除率(%)")
        pz = _percent_entry(z, "实际年径流总量控制率(%)")
        phi_text = z.result("雨量综合径流系数φ")
        phiz = 0.0 if phi_text == "" else num(phi_text)
        n_sum += fz * ssz * pz * phiz / 100
        a += fmt_00(fz) + "×" + fmt_00(ssz) + "%×" + fmt_00(pz) + "%×" + fmt_000(phiz) + "+"
        d_sum += fz * phiz
        b += fmt_00(fz) + "×" + fmt_000(phiz) + "+"
    c = n_sum / d_sum if d_sum != 0 else 0.0
    text_c = fmt_pct(c)
    for entry in site.results:
        if entry[0] == "年径流污染去除率(%)":
            entry[1] = text_c
    if a.endswith("+"):
        a = a[:-1]
    if b.endswith("+"):
        b = b[:-1]
    return a + b + ")×100%=" + text_c


def run_calculation(zones, target_rate, target_rain, categories, safe_text, table):
    """The whole pass; returns (site, stopped info or None)."""
    site = Record(SITE_NAME)
    try:
        for zi, zone in enumerate(zones, start=1):
            for r, cells in enumerate(zone.runoff):
                for col in (1, 2, 3):
                    _check(cells[col], col, zi, "runoff", r + 1)
                merged = False
                for srow in site.runoff:
                    if srow[0:3] == cells[0:3]:
                        srow[3] = fmt_g(num(srow[3]) + num(cells[3]))
                        merged = True
                        break
                if not merged:
                    pos = next((i for i, s in enumerate(site.runoff) if s[0] == cells[0]), None)
                    if pos is None:
                        site.runoff.append(list(cells))
                    else:
                        site.runoff.insert(pos, list(cells))
            for r, cells in enumerate(zone.lid):
                for col in range(7):
                    _check(cells[col], col, zi, "lid", r + 1)
                cells[7] = fmt2(num(cells[2]) * num(cells[3]) * num(cells[4]) / 100 * num(cells[6]) / 100)
                found = None
                for srow in site.lid:
                    if all(srow[i] == cells[i] for i in (0, 3, 4, 5, 6)):
                        found = srow
                        break
                if found is not None:
                    found[1] = fmt_g(num(found[1]) + num(cells[1]))
                    found[2] = fmt_g(num(found[2]) + num(cells[2]))
                else:
                    site.lid.append(list(cells))
    except StopRun as stop:
        for zone in zones:
            zone.results = []
        return site, stop.info
    for zone in zones:
        calc_zone(zone, target_rate, target_rain, categories, safe_text, table)
    calc_zone(site, target_rate, target_rain, categories, safe_text, table)
    return site, None


# --------------------------------------------------------------------------- regions

def _custom_lines(program_folder):
    path = os.path.join(program_folder, CUSTOM_RATE_FILE)
    if not os.path.isfile(path):
        return None
    fields = []
    for line in read_lines(path):
        if trim(line) == "":
            continue
        fields.append(split_pipes(line, strict=True))
    return fields


def _database_rows(rates_csv):
    rows = []
    if rates_csv:
        with open(rates_csv, encoding="utf-8", newline="") as f:
            for row in csv.DictReader(f):
                rows.append((row["province"].strip(), row["city"].strip(), row["data1"]))
    return rows


def choose_table(province, city, program_folder, rates_csv, rates_text=None):
    """The control-rate pairs of the region, or RegionNotFound."""
    custom = _custom_lines(program_folder)
    db = _database_rows(rates_csv)
    provinces = {p for p, _, _ in db}
    cities = {c for p, c, _ in db if p == province}
    if rates_text is not None and not db:   # the table given by hand stands for the database's
        provinces.add(province)
        cities.add(city)
    for fields in custom or []:
        provinces.add(trim(fields[0]))
        if fields[0].strip() == province and len(fields) > 1:
            cities.add(trim(fields[1]))
    if province not in provinces or city not in cities:
        raise RegionNotFound("%s-%s" % (province, city))
    table = []
    for fields in custom or []:
        if len(fields) >= 2 and fields[0] == province and fields[1] == city:
            table = load_rate_table("|".join(fields[2:]))
    if not table:
        if rates_text is not None:
            table = load_rate_table(rates_text)
        else:
            for _, c, data in db:
                if c == city:
                    table = load_rate_table(data)
                    break
    if not table:
        raise Undefined("region without a control-rate table")
    return table


def load_categories(program_folder, config, catalog_path=None):
    if catalog_path is None:
        folder = os.path.join(program_folder, CATALOG_FOLDER)
        names = sorted(n for n in os.listdir(folder) if n.lower().endswith(".txt"))
        chosen = next((n for n in names if n[:-4].casefold() == config.casefold()), None)
        if chosen is None:
            chosen = DEFAULT_CONFIG + ".txt"
        catalog_path = os.path.join(folder, chosen)
    lines = read_lines(catalog_path)
    return {key: key_value(lines, key) for key in CATEGORY_KEYS}


# --------------------------------------------------------------------------- project

def _grid_rows(value, columns):
    rows = []
    for item in split_pipes(value, strict=False):
        cells = split_pipes(item, strict=False)[:columns]
        cells += [""] * (columns - len(cells))
        rows.append(cells)
    return rows


def calculate_project(lines, program_folder, rates_csv=None, rates_text=None, catalog_path=None):
    """The dictionary `drellow-cli calc --json` prints for the project lines."""
    if key_value(lines, "SIGN") != SIGNATURE:
        raise NotAProject("signature")
    count_text = trim(key_value(lines, "汇水分区个数"))
    if not re.fullmatch(r"[+-]?\d+", count_text):
        raise NotAProject("zone count")
    n = int(count_text)
    old_format = trim(key_value(lines, "DATA_VERSION")) == ""
    province, city = key_value(lines, "省"), key_value(lines, "市")
    table = choose_table(province, city, program_folder, rates_csv, rates_text)
    categories = load_categories(program_folder, key_value(lines, "径流系数配置文件"), catalog_path)

    heads = [rate + "%" for rate, _ in table]
    stored = key_value(lines, "年径流总量控制率")
    column = heads.index(stored) if stored in heads else 0
    target_rate, target_rain = heads[column], table[column][1]

    zones = []
    for i in range(1, n + 1):
        zone = Record(key_value(lines, "%d-分区名称" % i))
        zone.runoff = _grid_rows(key_value(lines, "%d-径流系数" % i), 5)
        lid_value = key_value(lines, "%d-LID设施" % i)
        if old_format:
            upgraded = []
            for item in split_pipes(lid_value, strict=False):
                cells = split_pipes(item, strict=False)
                cells.insert(6, "100")
                upgraded.append(join_pipes(cells, strict=False))
            lid_value = join_pipes(upgraded, strict=False)
        zone.lid = _grid_rows(lid_value, 9)
        zones.append(zone)

    safe_text = key_value(lines, "安全系数")
    site, stopped = run_calculation(zones, target_rate, target_rain, categories, safe_text, table)
    pollution = ""
    if stopped is None:
        pollution = site_pollution(site, zones)
    records = []
    for index, rec in enumerate([site] + zones):
        records.append({"index": index, "name": rec.name, "runoff_rows": rec.runoff,
                        "lid_rows": rec.lid, "results": rec.results})
    return {"province": province, "city": city,
            "target": {"rate": target_rate, "rainfall": target_rain},
            "stopped": stopped, "records": records, "site_pollution_text": pollution}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("project")
    parser.add_argument("--program-folder", required=True,
                        help="folder with the runoff catalogs and the custom control-rate file")
    parser.add_argument("--rates-csv", help="database source: CSV with province, city, data1")
    parser.add_argument("--rates", help="the region's database table as rate=rainfall|... (instead of the CSV)")
    parser.add_argument("--catalog", help="runoff catalog file to use instead of the project's configuration")
    args = parser.parse_args(argv)
    try:
        result = calculate_project(read_lines(args.project), args.program_folder, args.rates_csv,
                                   args.rates, args.catalog)
    except Undefined as e:
        print("undefined: %s" % e, file=sys.stderr)
        return 6
    except NotAProject as e:
        print("not a project: %s" % e, file=sys.stderr)
        return 5
    except RegionNotFound as e:
        print("region not found: %s" % e, file=sys.stderr)
        return 4
    print(json.dumps(result, ensure_ascii=False))
    return 3 if result["stopped"] else 0


if __name__ == "__main__":
    sys.exit(main())
