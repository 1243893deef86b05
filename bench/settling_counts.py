#!/usr/bin/env python3
"""Soil iterations of half-space models from several initial stiffnesses.

Runs each model file given, and with --mats the mats of mindlin_mats.py
with 4-, 8- and 9-node elements (--held-out: the mats of HELD_OUT, kept out
of the tuning of the iteration), once per initial stiffness through
brennix-run with the iteration limit raised to --cap, and prints one row per
model: the soil iterations from each initial stiffness ("!" after a run that
did not settle).  The last line counts the rows whose largest count exceeds
--over.

    bench/settling_counts.py BUILD_DIR WORK_DIR [MODEL.slb ...] [--mats | --held-out]
                             [--only SUBSTRING] [--elements 4,8,9] [--k0 300,3000,30000]
                             [--cap 200] [--over 40] [-j N]

A count can move by ten or more between initial stiffnesses a per cent
apart (the contact zone takes another path), so a change of the iteration
is judged on the whole table and on models it was not tuned to, never on
one row.
"""

import argparse
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mindlin_mats  # noqa: E402


def with_start(text, k0, cap):
    """The model text with its initial stiffness and iteration limit replaced."""
    lines = text.split("\n")
    for i, line in enumerate(lines[:-1]):
        head = line.strip()
        if head == "SOIL_STIFFNESS_DATA_MINDLIN":
            f = lines[i + 1].split("\t")
            f[2] = "%g" % k0
            lines[i + 1] = "\t".join(f)
        elif head == "TIME_STEPPING_DATA":
            f = lines[i + 1].split("\t")
            f[4] = str(cap)
            lines[i + 1] = "\t".join(f)
    return "\n".join(lines)


def run(build, work, name, text):
    """Status and soil iterations of one model text, run in a folder of its own."""
    stem = re.sub(r"[^A-Za-z0-9.]+", "_", name)
    folder = os.path.join(work, stem)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, stem + ".slb")
    with open(path, "w") as f:
        f.write(text)
    p = subprocess.run([os.path.join(build, "bin", "brennix-run"), path], capture_output=True, text=True)
    status = re.search(r"Status: (\S+)", p.stdout)
    try:
        with open(os.path.join(folder, stem + ".sms")) as f:
            iterations = len(re.findall(r"^iter =", f.read(), re.M))
    except OSError:
        iterations = 0
    return (status.group(1) if status else "?"), iterations


# Mats kept out of the tuning of the iteration: judge a change on these too.
HELD_OUT = [
    mindlin_mats.Mat("H14x9 t0.45 2col800", 14, 9, 0.45, 28, 18, [(-4, 0, 800), (4.5, 2, 800)]),
    mindlin_mats.Mat("H9x9 t0.4 4col350 (3,3)", 9, 9, 0.4, 18, 18, mindlin_mats.rows((-3, 3), (-3, 3), 350)),
    mindlin_mats.Mat("HL16 t0.5 9col700", 16, 16, 0.5, 16, 16,
                     [(y, z, 700) for y in (-6, -2, 2, 6) for z in (-6, -2, 2, 6) if not (y > 0 and z > 0)], cut=True),
    mindlin_mats.Mat("H11x7 t0.4 col600 (4.2,1.5)", 11, 7, 0.4, 22, 14, [(4.2, 1.5, 600)]),
    mindlin_mats.Mat("H18x10 t0.55 5col900", 18, 10, 0.55, 36, 20,
                     [(-7, -3, 900), (-7, 3, 900), (0, 0, 1200), (7, -3, 900), (7, 3, 900)]),
    mindlin_mats.Mat("H7x5 t0.3 col300 y2.8", 7, 5, 0.3, 14, 10, [(2.8, 0, 300)], soil=(2.5e4, 0.3, 3000)),
    mindlin_mats.Mat("H13x13 t0.3 q15+corner900", 13, 13, 0.3, 26, 26, [(5, 5, 900)], q=15),
    mindlin_mats.Mat("H22x8 t0.5 wall11x400 z2", 22, 8, 0.5, 22, 8, [(-10 + 2 * k, 2, 400) for k in range(11)],
                     soil=(4.0e4, 0.35, 3000)),
]


def models(a):
    """(row name, function of (k0, cap) giving the model text) for every model asked for."""
    out = []
    for path in a.files:
        with open(path) as f:
            text = f.read()
        out.append((os.path.basename(path), lambda k0, cap, t=text: with_start(t, k0, cap)))
    if a.mats or a.held_out:
        for m in HELD_OUT if a.held_out else mindlin_mats.MATS:
            if a.only not in m.name:
                continue
            for nnode in a.elements:
                def text(k0, cap, m=m, nnode=nnode):
                    return with_start(mindlin_mats.model(m, nnode, cap)[0], k0, cap)
                out.append(("%s Q%d" % (m.name, nnode), text))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("work")
    ap.add_argument("files", nargs="*")
    ap.add_argument("--mats", action="store_true")
    ap.add_argument("--held-out", action="store_true")
    ap.add_argument("--only", default="")
    ap.add_argument("--elements", default="4,8,9", type=lambda t: [int(k) for k in t.split(",")])
    ap.add_argument("--k0", default="300,3000,30000")
    ap.add_argument("--cap", type=int, default=200)
    ap.add_argument("--over", type=int, default=40)
    ap.add_argument("-j", type=int, default=4)
    a = ap.parse_args()
    starts = [float(k) for k in a.k0.split(",")]
    rows = models(a)
    with ThreadPoolExecutor(a.j) as pool:
        jobs = {(name, k0): pool.submit(run, a.build, os.path.join(a.work, "k%g" % k0), name, text(k0, a.cap))
                for name, text in rows for k0 in starts}
        results = {key: job.result() for key, job in jobs.items()}
    print("%-50s %s" % ("model", " ".join("%8s" % ("k0 %g" % k) for k in starts)))
    over = 0
    for name, _ in rows:
        counts = [results[(name, k0)] for k0 in starts]
        print("%-50s %s" % (name, " ".join("%7d%s" % (n, " " if s == "0" else "!") for s, n in counts)))
        over += max(n if s == "0" else a.cap + 1 for s, n in counts) > a.over
    print("models %d, over %d iterations from some start: %d" % (len(rows), a.over, over))


if __name__ == "__main__":
    sys.exit(main())
