#!/usr/bin/python3
"""The balance history chart (host/history/chart/HistoryChart.h), as a reader and a person
see it.

vorn-chart-samples ($VORN_CHART_SAMPLES) draws fixed data sets and writes
each chart beside the data it was drawn from (NAME.svg, NAME.json).
ChartSvg reads the SVG with an XML parser and holds every drawn point, tick,
line and label to the data, through the axes that each panel states in its
data-* attributes. ChartRender has headless Chromium draw the SVG to a PNG
and looks for the lines' colours along their paths and for text inside the
labels' boxes, so that a blank or broken picture fails. The samples are
drawn twice: in the C locale, whose English labels ChartSvg reads, and in
Russian (LC_ALL=ru_RU.UTF-8), whose labels RussianChart reads and whose
pictures ChartRender checks too.

Text widths come from the chart's font itself, DejaVu Sans, read with
Pillow's FreeType (Debian's python3-pil).
"""
import calendar
import json
import math
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

from PIL import Image, ImageFont

SVG = "{http://www.w3.org/2000/svg}"
FONTS = "/usr/share/fonts/truetype/dejavu/"
# The colours of the lines, as the chart draws them.
BALANCE = (0x1F, 0x5F, 0xBF)
FORECAST = (0xE0, 0x70, 0x00)
ZERO = (0xC6, 0x28, 0x28)
# The drawn coordinates have one decimal.
CLOSE = 0.051
ELLIPSIS = "\u2026"
# What a panel draws: amounts to 1e15 either way, times from 1970 to 9999.
LARGEST_AMOUNT = 1e15
LATEST_TIME = 253402300799
# A number in SVG path data.
NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"

samples_dir = None   # the samples in English
russian_dir = None   # and in Russian
# The samples whose titles are far too long for the image, and cut.
CUT_TITLES = {"long_labels", "wide_cyrillic"}


def setUpModule():
    global samples_dir, russian_dir
    program = os.environ.get("VORN_CHART_SAMPLES")
    if not program:
        raise unittest.SkipTest("VORN_CHART_SAMPLES names no vorn-chart-samples")
    samples_dir = tempfile.mkdtemp(prefix="vorn-chart-")
    russian_dir = os.path.join(samples_dir, "ru")
    os.mkdir(russian_dir)
    # The C locale: the labels read here are the English ones.
    subprocess.run([program, samples_dir], check=True, timeout=60,
                   env=dict(os.environ, LC_ALL="C"))
    russian = dict(os.environ, LC_ALL="ru_RU.UTF-8")
    russian.pop("LANGUAGE", None)
    subprocess.run([program, russian_dir], check=True, timeout=60, env=russian)


def tearDownModule():
    if samples_dir:
        shutil.rmtree(samples_dir, ignore_errors=True)


def sample_names(folder=None):
    return sorted(n[:-4] for n in os.listdir(folder or samples_dir) if n.endswith(".svg"))


def load(name, folder=None):
    folder = folder or samples_dir
    with open(os.path.join(folder, name + ".json"), encoding="utf-8") as f:
        data = json.load(f)
    return ET.parse(os.path.join(folder, name + ".svg")).getroot(), data


def drawable_readings(account):
    """The readings that a panel draws, in the order recorded."""
    return [(t, b) for t, b in account["readings"]
            if b is not None and math.isfinite(b) and abs(b) <= LARGEST_AMOUNT
            and 0 <= t <= LATEST_TIME]


def in_time_order(readings):
    return sorted(readings, key=lambda r: r[0])


def parse_tenths(d):
    """The vertices of a path of M, L, H and V commands, absolute or relative
    (m, l, h, v; a letter stands for every move that follows it), in whole
    tenths of a pixel: every coordinate the chart writes has one decimal at
    most."""
    points, x, y = [], 0, 0
    for command, args in re.findall(r"([MLHVmlhv])([^MLHVmlhv]*)", d):
        numbers = [round(float(n) * 10) for n in re.findall(NUMBER, args)]
        size = 2 if command in "MLml" else 1
        for i in range(0, len(numbers), size):
            move = numbers[i:i + size]
            if command in "ML":
                x, y = move
            elif command in "ml":
                x, y = x + move[0], y + move[1]
            elif command == "H":
                (x,) = move
            elif command == "h":
                x += move[0]
            elif command == "V":
                (y,) = move
            else:
                y += move[0]
            points.append((x, y))
    return points


def parse_path(d):
    """The vertices of a path, in pixels."""
    return [(x / 10, y / 10) for x, y in parse_tenths(d)]


def utc_seconds(label):
    for form in ("%Y-%m-%d %H:%M", "%Y-%m-%d"):
        try:
            return calendar.timegm(time.strptime(label, form))
        except ValueError:
            pass
    raise AssertionError("not a date: %r" % label)


def utc_date(seconds):
    return time.strftime("%Y-%m-%d", time.gmtime(seconds))


class Panel:
    """One account's panel: its elements and its axes."""

    def __init__(self, element):
        self.element = element
        a = element.attrib
        self.login = a["data-login"]
        self.has_plot = "data-plot-left" in a
        if self.has_plot:
            self.left, self.right = float(a["data-plot-left"]), float(a["data-plot-right"])
            self.top, self.bottom = float(a["data-plot-top"]), float(a["data-plot-bottom"])
            self.t0, self.t1 = float(a["data-time-min"]), float(a["data-time-max"])
            self.b0, self.b1 = float(a["data-balance-min"]), float(a["data-balance-max"])

    def x(self, t):
        return self.left + (t - self.t0) * (self.right - self.left) / (self.t1 - self.t0)

    def y(self, b):
        return self.bottom + (b - self.b0) * (self.top - self.bottom) / (self.b1 - self.b0)

    def point(self, t, b):
        return (self.x(t), self.y(b))

    def time_at(self, x):
        return self.t0 + (x - self.left) * (self.t1 - self.t0) / (self.right - self.left)

    def balance_at(self, y):
        return self.b0 + (y - self.bottom) * (self.b1 - self.b0) / (self.top - self.bottom)

    def find(self, tag, cls):
        return [e for e in self.element.iter(SVG + tag) if e.get("class") == cls]

    def one(self, tag, cls):
        found = self.find(tag, cls)
        assert len(found) == 1, "%s: %d %s.%s" % (self.login, len(found), tag, cls)
        return found[0]

    def ticks(self, axis):
        group = [g for g in self.element.iter(SVG + "g") if g.get("class") == axis]
        assert len(group) == 1, axis
        return [t for t in group[0].iter(SVG + "text") if t.get("class") == "tick"]

    def grid(self, axis):
        group = [g for g in self.element.iter(SVG + "g") if g.get("class") == axis][0]
        return [parse_path(p.get("d")) for p in group.iter(SVG + "path")]


def panels(root):
    return [Panel(g) for g in root.iter(SVG + "g") if g.get("class") == "account"]


def readings_vertices(panel, readings):
    """Where the readings line must pass: each reading, and before a rise the
    step at the earlier balance."""
    expected = []
    for i, (t, b) in enumerate(readings):
        if i and b > readings[i - 1][1]:
            expected.append(panel.point(t, readings[i - 1][1]))
        expected.append(panel.point(t, b))
    return expected


def tenths(panel, t, b):
    """Where the chart places a reading, in whole tenths of a pixel."""
    x, y = panel.point(t, b)
    return round(x * 10), round(y * 10)


def full_line(panel, readings):
    """The line through every reading, with its steps, in tenths."""
    vertices = []
    for i, (t, b) in enumerate(readings):
        x, y = tenths(panel, t, b)
        if i and b > readings[i - 1][1]:
            vertices.append((x, tenths(panel, *readings[i - 1])[1]))
        vertices.append((x, y))
    return vertices


def column_extents(vertices):
    """For each pixel column [10c, 10c + 10) in tenths that the line passes,
    the lowest and highest y it reaches there."""
    extents = {}

    def reach(column, y):
        low, high = extents.get(column, (y, y))
        extents[column] = (min(low, y), max(high, y))

    if len(vertices) == 1:
        reach(vertices[0][0] // 10, vertices[0][1])
    for (x0, y0), (x1, y1) in zip(vertices, vertices[1:]):
        for column in range(x0 // 10, x1 // 10 + 1):
            left, right = max(x0, 10 * column), min(x1, 10 * column + 10)
            if x0 == x1:
                reach(column, y0)
                reach(column, y1)
            elif left < 10 * column + 10 and left <= right:
                for x in (left, right):
                    reach(column, y0 + (y1 - y0) * (x - x0) / (x1 - x0))
    return extents


def most_in_a_column(panel, readings):
    columns = [tenths(panel, t, b)[0] // 10 for t, b in readings]
    return max(columns.count(c) for c in set(columns))


def text_anchor(element, parents):
    while element is not None:
        if element.get("text-anchor"):
            return element.get("text-anchor")
        element = parents.get(element)
    return "start"


def font(size, bold):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(FONTS + name, size)


def text_box(element, parents):
    """The horizontal extent of a <text> in DejaVu Sans: (left, right)."""
    size = float(element.get("font-size"))
    bold = element.get("font-weight") == "bold"
    width = font(round(size), bold).getlength(element.text or "")
    x = float(element.get("x"))
    anchor = text_anchor(element, parents)
    left = {"start": x, "middle": x - width / 2, "end": x - width}[anchor]
    return left, left + width


class ChartSvg(unittest.TestCase):
    """The SVG read with an XML parser, against the data it was drawn from."""

    def each_panel(self):
        """(sample, panel, account) for every account of every sample."""
        for name in sample_names():
            root, data = load(name)
            found = panels(root)
            self.assertEqual([p.login for p in found], [a["login"] for a in data["accounts"]], name)
            for panel, account in zip(found, data["accounts"]):
                yield name, panel, account

    def test_readings_are_drawn_at_their_time_and_balance_with_top_ups_as_steps(self):
        """Where no pixel column holds more than two readings, the line
        passes through every one, in time order (the denser ones are thinned:
        test_thinned_line_covers_each_column_as_every_reading_would)."""
        exact = set()
        for name, panel, account in self.each_panel():
            readings = in_time_order(drawable_readings(account))
            if not readings or most_in_a_column(panel, readings) > 2:
                continue
            exact.add(name)
            with self.subTest(sample=name, login=account["login"]):
                drawn = parse_path(panel.one("path", "readings").get("d"))
                expected = readings_vertices(panel, readings)
                self.assertEqual(len(drawn), len(expected))
                for (dx, dy), (ex, ey) in zip(drawn, expected):
                    self.assertAlmostEqual(dx, ex, delta=CLOSE)
                    self.assertAlmostEqual(dy, ey, delta=CLOSE)
                    self.assertTrue(panel.left <= dx <= panel.right and panel.top <= dy <= panel.bottom)
        self.assertTrue({"steady", "top_up", "clock_set_back", "out_of_range"} <= exact, exact)

    def test_thinned_line_covers_each_column_as_every_reading_would(self):
        """In every pixel column the drawn line reaches exactly as high and
        as low as the line through all readings, with no more than eight
        vertices a column (its first and last reading, its lowest and
        highest, and their steps)."""
        thinned = set()
        for name, panel, account in self.each_panel():
            readings = in_time_order(drawable_readings(account))
            if not readings:
                continue
            with self.subTest(sample=name, login=account["login"]):
                drawn = parse_tenths(panel.one("path", "readings").get("d"))
                full = full_line(panel, readings)
                for got, want in zip(drawn[0] + drawn[-1], full[0] + full[-1]):
                    self.assertAlmostEqual(got, want, delta=1)
                want, got = column_extents(full), column_extents(drawn)
                self.assertEqual(sorted(got), sorted(want))
                for column, (low, high) in want.items():
                    self.assertAlmostEqual(got[column][0], low, delta=1.01, msg=column)
                    self.assertAlmostEqual(got[column][1], high, delta=1.01, msg=column)
                columns = {tenths(panel, t, b)[0] // 10 for t, b in readings}
                self.assertLessEqual(len(drawn), 8 * len(columns))
                if len(drawn) < len(full):
                    thinned.add(name)
        self.assertIn("year_of_readings", thinned)
        self.assertIn("many_readings", thinned)

    def test_every_top_up_is_a_step_however_dense_the_readings(self):
        """A rise of more than five pixels is a vertical line in its
        reading's pixel column, from the balance before it to the new one."""
        steps = {}
        for name, panel, account in self.each_panel():
            readings = in_time_order(drawable_readings(account))
            drawn = parse_tenths(panel.one("path", "readings").get("d")) if readings else []
            verticals = [(x0, min(y0, y1), max(y0, y1))
                         for (x0, y0), (x1, y1) in zip(drawn, drawn[1:]) if x0 == x1]
            for before, after in zip(readings, readings[1:]):
                x, top = tenths(panel, *after)
                bottom = tenths(panel, *before)[1]
                if bottom - top <= 50:
                    continue
                steps[name] = steps.get(name, 0) + 1
                with self.subTest(sample=name, at=after[0]):
                    self.assertTrue(any(vx // 10 == x // 10 and low <= top + 1 and high >= bottom - 1
                                        for vx, low, high in verticals), (x, top, bottom))
        self.assertEqual(steps.get("year_of_readings"), 12)
        self.assertEqual(steps.get("top_up"), 1)

    def test_a_clock_set_back_is_drawn_in_time_order_from_the_last_reading_recorded(self):
        root, data = load("clock_set_back")
        panel = panels(root)[0]
        drawn = parse_path(panel.one("path", "readings").get("d"))
        self.assertEqual([x for x, _ in drawn], sorted(x for x, _ in drawn))
        last_time, last_balance = data["accounts"][0]["readings"][-1]
        self.assertTrue(panel.one("text", "summary").text.startswith(
            "last %.2f on %s UTC" % (last_balance, time.strftime("%Y-%m-%d %H:%M",
                                                                 time.gmtime(last_time)))))
        start = parse_path(panel.one("path", "forecast").get("d"))[0]
        for got, want in zip(start, panel.point(last_time, last_balance)):
            self.assertAlmostEqual(got, want, delta=CLOSE)

    def test_every_reading_has_a_marker_while_they_are_apart(self):
        markers_seen = {}
        for name, panel, account in self.each_panel():
            readings = in_time_order(drawable_readings(account))
            if not readings:
                continue
            with self.subTest(sample=name, login=account["login"]):
                circles = [c for g in panel.find("g", "markers") for c in g.iter(SVG + "circle")]
                span = panel.x(readings[-1][0]) - panel.x(readings[0][0])
                apart = len(readings) == 1 or span / (len(readings) - 1) >= 7
                markers_seen[name] = bool(circles)
                if not apart:
                    self.assertEqual(circles, [])
                    continue
                self.assertEqual(len(circles), len(readings))
                for c, (t, b) in zip(circles, readings):
                    self.assertAlmostEqual(float(c.get("cx")), panel.x(t), delta=CLOSE)
                    self.assertAlmostEqual(float(c.get("cy")), panel.y(b), delta=CLOSE)
        # Both kinds are among the samples.
        self.assertTrue(markers_seen["steady"])
        self.assertFalse(markers_seen["many_readings"])
        self.assertFalse(markers_seen["minutes_apart"])

    def test_axes_enclose_the_data_and_their_labels_sit_at_their_values(self):
        for name, panel, account in self.each_panel():
            readings = in_time_order(drawable_readings(account))
            if not readings:
                self.assertFalse(panel.has_plot)
                continue
            with self.subTest(sample=name, login=account["login"]):
                balances = [b for _, b in readings]
                self.assertLessEqual(panel.t0, readings[0][0])
                self.assertGreaterEqual(panel.t1, readings[-1][0])
                self.assertLessEqual(panel.b0, min(balances + [-account["overdraft"], 0]))
                self.assertGreaterEqual(panel.b1, max(balances + [0]))
                self.assertLess(panel.top, panel.bottom)
                self.assertLess(panel.left, panel.right)
                times = self.check_ticks(panel, "time-axis", lambda t: utc_seconds(t.text),
                                         lambda t: float(t.get("x")), panel.x)
                self.assertTrue(all(panel.t0 <= t <= panel.t1 for t in times))
                amounts = self.check_ticks(panel, "balance-axis", lambda t: float(t.text),
                                           lambda t: float(t.get("y")), panel.y)
                self.assertAlmostEqual(amounts[0], panel.b0, delta=1e-6 * max(1, abs(panel.b0)))
                self.assertAlmostEqual(amounts[-1], panel.b1, delta=1e-6 * max(1, abs(panel.b1)))
                steps = {round(b - a, 9) for a, b in zip(amounts, amounts[1:])}
                self.assertEqual(len(steps), 1, amounts)
                self.assertEqual(panel.ticks("balance-axis")[0].get("dy"), "0.35em")

    def check_ticks(self, panel, axis, value, position, mapped):
        """Every tick label at the position of its value, on a grid line, in
        increasing order; returns the values."""
        ticks = panel.ticks(axis)
        self.assertGreaterEqual(len(ticks), 2, axis)
        grid = panel.grid(axis)
        values = [value(t) for t in ticks]
        self.assertEqual(values, sorted(set(values)), axis)
        for tick, v in zip(ticks, values):
            self.assertAlmostEqual(position(tick), mapped(v), delta=CLOSE, msg=tick.text)
            axis_of = 0 if axis == "time-axis" else 1
            self.assertTrue(any(abs(line[0][axis_of] - position(tick)) <= CLOSE for line in grid),
                            tick.text)
        return values

    def test_time_labels_are_dates_or_hours(self):
        expected = {"minutes_apart": r"\d{4}-\d\d-\d\d \d\d:\d\d", "steady": r"\d{4}-\d\d-\d\d",
                    "many_readings": r"\d{4}-\d\d-01"}
        for name, pattern in expected.items():
            root, _ = load(name)
            for tick in panels(root)[0].ticks("time-axis"):
                self.assertRegex(tick.text, "^%s$" % pattern, name)

    def test_zero_line_is_at_minus_the_overdraft(self):
        for name, panel, account in self.each_panel():
            if not panel.has_plot:
                continue
            with self.subTest(sample=name, login=account["login"]):
                line = parse_path(panel.one("path", "zero").get("d"))
                y = panel.y(-account["overdraft"])
                self.assertEqual(len(line), 2)
                for (px, py), ex in zip(line, (panel.left, panel.right)):
                    self.assertAlmostEqual(px, ex, delta=CLOSE)
                    self.assertAlmostEqual(py, y, delta=CLOSE)
                label = panel.one("text", "zero-label").text
                self.assertEqual(label, "money gone at %.2f" % (0.0 - account["overdraft"]))

    def test_forecast_is_dashed_from_the_last_reading_to_the_run_out_date(self):
        clipped_seen = set()
        for name, panel, account in self.each_panel():
            readings = drawable_readings(account)
            if not readings:
                continue
            with self.subTest(sample=name, login=account["login"]):
                summary = panel.one("text", "summary").text
                if not account["hasForecast"]:
                    self.assertEqual(panel.find("path", "forecast"), [])
                    self.assertTrue(summary.endswith("no forecast"), summary)
                    continue
                run_out = account["runOutTime"]
                self.assertIn("runs out " + utc_date(run_out), summary)
                path = panel.one("path", "forecast")
                dashes = path.get("stroke-dasharray", "")
                self.assertRegex(dashes, r"^\d+(\.\d+)?([ ,]+\d+(\.\d+)?)+$")
                self.assertTrue(all(float(n) > 0 for n in re.split(r"[ ,]+", dashes)), dashes)
                start, end = parse_path(path.get("d"))
                for got, want in zip(start, panel.point(*readings[-1])):
                    self.assertAlmostEqual(got, want, delta=CLOSE)
                label = panel.one("text", "run-out-label").text
                self.assertTrue(label.startswith("runs out " + utc_date(run_out)), label)
                if path.get("data-clipped") == "1":
                    clipped_seen.add(name)
                    # On the way to the run-out point, inside the plot.
                    t, b = panel.time_at(end[0]), panel.balance_at(end[1])
                    last_t, last_b = readings[-1]
                    on_line = last_b + (t - last_t) / (run_out - last_t) * (-account["overdraft"] - last_b)
                    self.assertLess(t, run_out)
                    self.assertLessEqual(end[0], panel.right)
                    self.assertAlmostEqual(b, on_line, delta=abs(panel.b1 - panel.b0) * 0.001)
                    self.assertEqual(panel.find("circle", "run-out"), [])
                else:
                    self.assertEqual(path.get("data-clipped"), "0")
                    want = panel.point(run_out, -account["overdraft"])
                    circle = panel.one("circle", "run-out")
                    for got, mark, w in zip(end, (circle.get("cx"), circle.get("cy")), want):
                        self.assertAlmostEqual(got, w, delta=CLOSE)
                        self.assertAlmostEqual(float(mark), w, delta=CLOSE)
        self.assertEqual(clipped_seen, {"many_readings", "long_labels"})

    def test_titles_name_the_login_and_tariff_escaped_and_fitted(self):
        for name, panel, account in self.each_panel():
            with self.subTest(sample=name, login=account["login"]):
                title = panel.one("text", "title").text
                full = account["login"] + (" \u2014 " + account["tariff"] if account["tariff"] else "")
                full = re.sub(r"[\x00-\x1f\x7f]", " ", full)  # as the label shows them
                if name in CUT_TITLES:
                    self.assertTrue(title.endswith(ELLIPSIS), title)
                    self.assertTrue(full.startswith(title[:-1]), title)
                    self.assertGreater(len(title), 40)
                else:
                    self.assertEqual(title, full)
        root, _ = load("cyrillic")
        self.assertEqual(panels(root)[0].one("text", "title").text,
                         "абонент \u2014 Тариф «Домашний» & <ТВ> 'Плюс'")
        root, _ = load("control_characters")
        self.assertEqual(panels(root)[0].one("text", "title").text,
                         "load0031 \u2014 Тариф с управляющими символами ")

    def test_every_label_stays_inside_the_image(self):
        assert_labels_inside(self, samples_dir)

    def test_panels_are_stacked_without_overlap(self):
        root, data = load("stacked")
        found = panels(root)
        self.assertEqual(len(found), 4)
        self.assertFalse(found[2].has_plot)
        self.assertEqual(found[2].one("text", "summary").text, "no readings")
        tops = [float(p.one("text", "title").get("y")) for p in found]
        self.assertEqual(tops, sorted(tops))
        plotted = [p for p in found if p.has_plot]
        for upper, lower in zip(plotted, plotted[1:]):
            self.assertLess(upper.bottom + 20, float(lower.one("text", "title").get("y")) - 15)
        self.assertGreaterEqual(float(root.get("height")), plotted[-1].bottom + 20)
        # The reading that is not a number is left out of the line.
        self.assertEqual(len(drawable_readings(data["accounts"][1])), len(data["accounts"][1]["readings"]) - 1)


def assert_labels_inside(t, folder):
    """Every label of every sample of `folder`, as DejaVu Sans sets it, lies
    inside the image."""
    for name in sample_names(folder):
        root, _ = load(name, folder)
        width = float(root.get("width"))
        parents = {child: parent for parent in root.iter() for child in parent}
        t.assertEqual(root.get("font-family"), "DejaVu Sans, sans-serif")
        for text in root.iter(SVG + "text"):
            left, right = text_box(text, parents)
            t.assertGreaterEqual(left, 0, (name, text.text))
            t.assertLessEqual(right, width, (name, text.text))


def texts(root, cls):
    return [t.text for t in root.iter(SVG + "text") if t.get("class") == cls]


class RussianChart(unittest.TestCase):
    """The samples drawn in Russian: the catalog's texts, amounts with a
    decimal comma in the labels and nowhere else, every label inside the
    image."""

    def test_titles_legend_and_labels_are_russian(self):
        root, data = load("cyrillic", russian_dir)
        self.assertEqual(root.find(SVG + "title").text, "История баланса")
        self.assertEqual(texts(root, "heading"), ["История баланса"])
        self.assertRegex(texts(root, "drawn")[0], r"^построено \d{4}-\d\d-\d\d \d\d:\d\d UTC$")
        self.assertEqual(texts(root, "key-label"),
                         ["баланс", "прогноз", "денег нет (баланс = -кредитный лимит)"])
        panel, account = panels(root)[0], data["accounts"][0]
        last_time, last_balance = account["readings"][-1]
        run_out = utc_date(account["runOutTime"])
        self.assertEqual(panel.one("text", "summary").text,
                         "последний баланс %s, %s UTC \u00b7 кредитный лимит 100,00 \u00b7 "
                         "расход 12,25 в день \u00b7 закончатся %s"
                         % (("%.2f" % last_balance).replace(".", ","),
                            time.strftime("%Y-%m-%d %H:%M", time.gmtime(last_time)), run_out))
        self.assertEqual(panel.one("text", "zero-label").text, "денег нет при -100,00")
        self.assertEqual(panel.one("text", "now-label").text, "сейчас")
        self.assertEqual(panel.one("text", "run-out-label").text, "закончатся " + run_out)
        root, _ = load("stacked", russian_dir)
        self.assertEqual(panels(root)[2].one("text", "summary").text, "нет показаний")
        root, _ = load("no_forecast", russian_dir)
        self.assertTrue(panels(root)[0].one("text", "summary").text.endswith("прогноза нет"))

    def test_amount_labels_have_a_decimal_comma_and_sit_at_their_values(self):
        with_decimals = set()
        for name in sample_names(russian_dir):
            root, _ = load(name, russian_dir)
            for panel in panels(root):
                if not panel.has_plot:
                    continue
                for tick in panel.ticks("balance-axis"):
                    with self.subTest(sample=name, label=tick.text):
                        self.assertNotIn(".", tick.text)
                        if "," in tick.text:
                            with_decimals.add(name)
                        value = float(tick.text.replace(",", "."))
                        self.assertAlmostEqual(float(tick.get("y")), panel.y(value), delta=CLOSE)
        self.assertIn("kopecks", with_decimals)

    def test_numbers_outside_the_labels_keep_their_point(self):
        """Coordinates, path data and the data-* axes never get a comma."""
        for name in sample_names(russian_dir):
            root, _ = load(name, russian_dir)
            for element in root.iter():
                for key, value in element.attrib.items():
                    if key not in ("font-family", "data-login"):
                        self.assertNotIn(",", value, (name, element.tag, key))

    def test_every_label_stays_inside_the_image(self):
        assert_labels_inside(self, russian_dir)


class ChartRender(unittest.TestCase):
    """The SVG drawn by headless Chromium, as a person sees it."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vorn-chart-render-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def render(self, svg_path, width, height):
        png = os.path.join(self.work, os.path.basename(svg_path) + ".png")
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.work)
        command = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + profile, "--screenshot=" + png,
                   "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        result = subprocess.run(command + [svg_path], capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-2000:])
        with Image.open(png) as image:
            return image.convert("RGB")

    def test_every_sample_shows_its_lines_and_labels(self):
        for folder in (samples_dir, russian_dir):
            for name in sample_names(folder):
                with self.subTest(sample=os.path.relpath(os.path.join(folder, name), samples_dir)):
                    root, data = load(name, folder)
                    path = os.path.join(folder, name + ".svg")
                    image = self.render(path, int(root.get("width")), int(root.get("height")))
                    self.assertEqual(image.size, (int(root.get("width")), int(root.get("height"))))
                    self.assertEqual(problems(image, root, data), [])

    def test_a_broken_chart_is_caught(self):
        # The same chart cut off before its readings: the checks must see
        # the missing line (and Chromium's error for the cut XML).
        root, data = load("steady")
        with open(os.path.join(samples_dir, "steady.svg"), encoding="utf-8") as f:
            svg = f.read()
        broken = os.path.join(self.work, "broken.svg")
        with open(broken, "w", encoding="utf-8") as f:
            f.write(svg[:svg.index('<path class="readings"')])
        image = self.render(broken, int(root.get("width")), int(root.get("height")))
        found = problems(image, root, data)
        self.assertTrue(any(p.startswith("readings") for p in found), found)


def near(image, x, y, colour, radius, tolerance=90):
    """Whether a pixel within `radius` of (x, y) has about `colour`."""
    pixels = image.load()
    for px in range(int(round(x)) - radius, int(round(x)) + radius + 1):
        for py in range(int(round(y)) - radius, int(round(y)) + radius + 1):
            if 0 <= px < image.width and 0 <= py < image.height:
                if math.dist(pixels[px, py], colour) <= tolerance:
                    return True
    return False


def along(points, spacing):
    """Points every `spacing` pixels along a polyline, without its ends."""
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        steps = int(length // spacing)
        for i in range(1, steps):
            yield (x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)


def coverage(image, points, colour, radius):
    hits = [near(image, x, y, colour, radius) for x, y in points]
    return sum(hits) / len(hits) if hits else 1.0


def ink_extent(image, left, right, baseline, size):
    """The leftmost and rightmost columns with text (dark or coloured, not
    background or grid grey) between left and right, in the rows of a line
    of text at `baseline`."""
    pixels = image.load()
    columns = []
    for x in range(max(0, int(left)), min(image.width, int(right) + 1)):
        for y in range(max(0, int(baseline - size)), min(image.height, int(baseline + size * 0.3))):
            r, g, b = pixels[x, y]
            if min(r, g, b) < 140:
                columns.append(x)
                break
    return (columns[0], columns[-1]) if columns else None


def problems(image, root, data):
    """What is missing from the picture: every line along its path, every
    title, summary and tick label with text across its box."""
    found = []
    parents = {child: parent for parent in root.iter() for child in parent}
    for panel, account in zip(panels(root), data["accounts"]):
        who = account["login"]
        # The titles and summaries are searched across the whole image
        # width, so that one that runs on (or out of the image) is seen.
        lines = [panel.one("text", "title"), panel.one("text", "summary")]
        labels = []
        if panel.has_plot:
            readings = parse_path(panel.one("path", "readings").get("d"))
            share = coverage(image, list(along(readings, 2)) or readings, BALANCE, 2)
            if share < 0.95:
                found.append("readings of %s: %.0f%% drawn" % (who, share * 100))
            zero = parse_path(panel.one("path", "zero").get("d"))
            share = coverage(image, list(along(zero, 3)), ZERO, 1)
            if share < 0.9:
                found.append("zero line of %s: %.0f%% drawn" % (who, share * 100))
            for path in panel.find("path", "forecast"):
                start, end = parse_path(path.get("d"))
                # Between the last marker and the run-out ring.
                inner = list(along([start, end], 1))[8:-8]
                share = coverage(image, inner, FORECAST, 1)
                if not 0.4 <= share <= 0.92:
                    found.append("forecast of %s: %.0f%% drawn, not dashed" % (who, share * 100))
            labels += panel.ticks("time-axis") + panel.ticks("balance-axis")
        for text in lines + labels:
            size = float(text.get("font-size"))
            left, right = text_box(text, parents)
            baseline = float(text.get("y")) + (0.35 * size if text.get("dy") else 0)
            slack = 4 + 0.01 * (right - left)
            if text in lines:
                extent = ink_extent(image, 0, image.width - 1, baseline, size)
            else:
                extent = ink_extent(image, left - 3, right + 3, baseline, size)
            if extent is None:
                found.append("label %r: no text drawn" % text.text)
            elif abs(extent[0] - left) > slack or abs(extent[1] - right) > slack:
                found.append("label %r: drawn across %s, expected %.0f to %.0f" %
                             (text.text, extent, left, right))
    return found


if __name__ == "__main__":
    unittest.main()
