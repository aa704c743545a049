#!/usr/bin/env python3
"""Checks a screenshot of a live chart window against its driver's report: each panel's plot is
framed where the report says, and holds line pixels of each of its series' colours.

Usage: check_chart_screenshot.py SCREENSHOT REPORT

The report (written by the window's test driver) has lines
    plot X Y W H            one per panel, top to bottom, in screenshot pixels
    series KEY PANEL R G B  the chart's series, each with its panel and colour
Prints what it found per series; exits 1 when a panel's frame or a series' line is missing."""
import os
import subprocess
import sys

# A pixel of a line: within this of the line's colour in each channel (smoothed edges of a
# line blend towards the white background; its core keeps the colour).
TOLERANCE = 40
# A line drawn over a few seconds covers far more pixels than this; a missing one has none.
MIN_LINE_PIXELS = 15
FRAME_GREY = 128  # the grid is 224


def load(path):
    """The image as (width, height, bytes of RGB triples), decoded by ImageMagick."""
    convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
    ppm = subprocess.run([convert, path, "-depth", "8", "ppm:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    # P6 header: magic, width, height, maximum, each after white space or a comment.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace() or ppm[pos:pos + 1] == b"#":
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos)
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit("unexpected image format from convert")
    return int(fields[1]), int(fields[2]), ppm[pos + 1:]


def main():
    shot, report = sys.argv[1], sys.argv[2]
    plots, series = [], []
    with open(report, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words[:1] == ["plot"]:
                plots.append(tuple(int(w) for w in words[1:5]))
            elif words[:1] == ["series"]:
                series.append((words[1], int(words[2]), tuple(int(w) for w in words[3:6])))
    if not plots or not series:
        print("FAIL: the report names no plots or no series")
        return 1
    width, height, rgb = load(shot)

    def pixel(x, y):
        i = 3 * (y * width + x)
        return rgb[i], rgb[i + 1], rgb[i + 2]

    failures = 0
    framed = set()
    for number, (x, y, w, h) in enumerate(plots):
        if x < 0 or y < 0 or x + w > width or y + h > height:
            print(f"FAIL: panel {number} at {x},{y} {w}x{h} is not inside the {width}x{height} "
                  "screenshot")
            failures += 1
            continue
        # The frame's four edges, give or take a pixel: mostly the frame's grey.
        # A smoothed frame on a fractional pixel spreads over two columns, each its grey
        # blended with white; the grid's lighter grey stays out. A line at the top or bottom of
        # its scale runs over the frame and counts as frame.
        lines = [colour for _, panel, colour in series if panel == number]

        def grey(p):
            if any(all(abs(p[c] - colour[c]) <= TOLERANCE for c in range(3)) for colour in lines):
                return True
            return max(p) - min(p) <= 12 and FRAME_GREY - TOLERANCE <= p[0] <= FRAME_GREY + 72

        def row(j):
            return max(sum(grey(pixel(i, k)) for i in range(x, x + w))
                       for k in range(j - 1, j + 2) if 0 <= k < height)

        def column(i):
            return max(sum(grey(pixel(k, j)) for j in range(y, y + h))
                       for k in range(i - 1, i + 2) if 0 <= k < width)
        edges = [row(y), row(y + h), column(x), column(x + w)]
        if min(edges[:2]) < 0.9 * w or min(edges[2:]) < 0.9 * h:
            print(f"FAIL: panel {number}: no frame at {x},{y} {w}x{h} (grey pixels on the top, "
                  f"bottom, left and right edges: {edges})")
            failures += 1
            continue
        framed.add(number)
    for key, panel, colour in series:
        if panel not in framed:
            print(f"FAIL: {key}: its panel {panel} was not found in the screenshot")
            failures += 1
            continue
        x, y, w, h = plots[panel]
        found = 0
        # Inside the frame only: the newest values beside the panel are written in the same
        # colour and must not count as a line.
        for j in range(y + 2, y + h - 1):
            for i in range(x + 2, x + w - 1):
                p = pixel(i, j)
                found += all(abs(p[c] - colour[c]) <= TOLERANCE for c in range(3))
        verdict = "ok" if found >= MIN_LINE_PIXELS else "FAIL: no line"
        print(f"   {key:12} panel {panel} rgb{colour}: {found} pixels {verdict}")
        failures += found < MIN_LINE_PIXELS
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
