#!/usr/bin/env python3
"""quivelta live --svg against quivelta-sim: the chart file is written at the end of a --count run
and at Ctrl-C, and parses back as SVG with every series drawn in its colour inside its panel."""
import os
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

SIM, QUIVELTA = sys.argv[1], sys.argv[2]
NS = {"svg": "http://www.w3.org/2000/svg"}
# Series, colour and panel (top to bottom: temperature, volts, current, phase, frequency).
SERIES = {
    "tank_temp": ("#d62728", 0), "pcb_temp": ("#ff7f0e", 0),
    "prereg_v": ("#1f77b4", 1), "prereg_vpk": ("#17becf", 1),
    "current_i": ("#2ca02c", 2), "current_ipk": ("#bcbd22", 2),
    "phase": ("#9467bd", 3), "frequency": ("#8c564b", 4),
}
# The simulator's values: "42.0°C", "31.5°C", "48.2,52.7", "12.5", "0.82,1.31", "40150".
NEWEST = ["tank 42.00 C", "PCB 31.50 C", "V 48.20 V", "Vpk 52.70 V", "I 0.82 A", "Ipk 1.31 A",
          "phase 12.50 deg", "f 40150 Hz"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(path):
    root = ET.parse(path).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        fail("root is " + root.tag)
    frames = []
    for line in root.findall("svg:polyline", NS):
        points = [tuple(map(float, p.split(","))) for p in line.get("points").split()]
        if line.get("stroke") == "#808080" and len(points) == 5:
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            frames.append((min(xs), min(ys), max(xs), max(ys)))
    frames.sort(key=lambda f: f[1])
    if len(frames) != 5:
        fail("%d panel frames" % len(frames))
    seen = set()
    for line in root.findall("svg:polyline", NS):
        cls = (line.get("class") or "").split()
        if len(cls) != 2 or cls[0] != "series":
            continue
        key = cls[1]
        colour, panel = SERIES[key]
        if line.get("stroke") != colour:
            fail(key + " drawn in " + line.get("stroke"))
        x0, y0, x1, y1 = frames[panel]
        for x, y in (tuple(map(float, p.split(","))) for p in line.get("points").split()):
            if not (x0 - 2 <= x <= x1 + 2 and y0 <= y <= y1):
                fail("%s point %s,%s outside its panel %s" % (key, x, y, frames[panel]))
        seen.add(key)
    if seen != set(SERIES):
        fail("series drawn: " + ", ".join(sorted(seen)))
    texts = [t.text for t in root.findall("svg:text", NS)]
    for text in NEWEST:
        if text not in texts:
            fail("no label " + text + " among " + repr(texts))


def start_sim(directory):
    sim = subprocess.Popen([SIM, "--no-pacing", "--state-dir", directory], stdout=subprocess.PIPE,
                           text=True)
    env = dict(os.environ)
    deadline = time.monotonic() + 60
    for line in sim.stdout:
        if "=" in line:
            name, value = line.strip().split("=", 1)
            env[name] = value
        if line.strip() == "ready" or time.monotonic() > deadline:
            break
    return sim, env


with tempfile.TemporaryDirectory() as work:
    sim, env = start_sim(os.path.join(work, "sim"))
    try:
        counted = os.path.join(work, "counted.svg")
        run = subprocess.run([QUIVELTA, "live", "--count", "3", "--svg", counted], env=env,
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            fail("live --count 3 --svg: %d %s" % (run.returncode, run.stderr))
        check(counted)

        again = subprocess.run([QUIVELTA, "live", "--count", "1", "--svg", counted], env=env,
                               capture_output=True, text=True, timeout=120)
        if again.returncode != 3 or "it is not replaced" not in again.stderr:
            fail("an existing chart file: %d %s" % (again.returncode, again.stderr))

        interrupted = os.path.join(work, "interrupted.svg")
        live = subprocess.Popen([QUIVELTA, "live", "--svg", interrupted], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # Two rows, then Ctrl-C.
        rows = 0
        for line in live.stdout:
            rows += 1
            if rows == 3:
                break
        live.send_signal(signal.SIGINT)
        live.communicate(timeout=60)
        if not os.path.exists(interrupted):
            fail("no chart written at Ctrl-C (status %d)" % live.returncode)
        check(interrupted)
    finally:
        sim.terminate()
        sim.wait(timeout=30)
print("ok")
