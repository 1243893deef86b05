#!/usr/bin/env python3
"""Campaign of ordinary mats on the half-space soil with 4-, 8- and 9-node
elements on the same corner grid.

Writes each mat as a model file, runs it with brennix-run and prints per mat
and element: the status, the soil iterations, the lifted share and the
largest difference of the corner deflections from the 4-node mesh's, in per
cent of its largest deflection.  With --refine F also a 4-node mesh F times
as fine (each corner grid line cut into F), and each mesh's largest
difference from it at the coarse corners: the coarse 4-node mesh is no
reference where the pressure gathers at an edge or the slab lifts widely.

    bench/mindlin_mats.py BUILD_DIR WORK_DIR [-j N] [--only SUBSTRING] [--cap N]
                          [--elements 4,8,9] [--refine F] [--k0 K]

--k0 K starts every mat's soil iteration from the initial stiffness K in
place of its own.
"""

import argparse
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def grid(a, n):
    """n + 1 positions evenly over -a/2 .. a/2."""
    return [-a / 2 + a * i / n for i in range(n + 1)]


class Mat:
    def __init__(self, name, ly, lz, t, ny, nz, columns=(), q=0.0, soil=(3.0e4, 0.3, 3000.0), e=3.0e7, cut=False):
        self.name, self.ly, self.lz, self.t, self.ny, self.nz = name, ly, lz, t, ny, nz
        self.columns, self.q, self.soil, self.e, self.cut = list(columns), q, soil, e, cut

    def active(self, i, j):
        # An L: the quadrant y > 0, z > 0 cut away.
        return not (self.cut and 2 * i >= self.ny and 2 * j >= self.nz)


def rows(ys, zs, load):
    return [(y, z, load) for y in ys for z in zs]


def patch(yc, zc, size, pressure, points=4):
    h = size / points
    return [(yc - size / 2 + (i + 0.5) * h, zc - size / 2 + (j + 0.5) * h, pressure * h * h)
            for i in range(points) for j in range(points)]


MATS = [
    Mat("15x15 t0.6 9col800+q10", 15, 15, 0.6, 30, 30, rows((-5, 0, 5), (-5, 0, 5), 800), q=10),
    Mat("20x12 t0.5 6col1200", 20, 12, 0.5, 40, 24, rows((-6.5, 0, 6.5), (-3.5, 3.5), 1200)),
    Mat("24x16 t0.8 12col2000", 24, 16, 0.8, 24, 16, rows((-9, -3, 3, 9), (-5, 0, 5), 2000)),
    Mat("10x10 t0.4 centre1500 s1.5e4", 10, 10, 0.4, 20, 20, [(0, 0, 1500)], soil=(1.5e4, 0.3, 3000)),
    Mat("30x10 t0.7 wall19x300", 30, 10, 0.7, 30, 10, [(-13.5 + 1.5 * k, 0, 300) for k in range(19)]),
    Mat("12x12 t0.35 4col600", 12, 12, 0.35, 48, 48, rows((-3, 3), (-3, 3), 600)),
    Mat("18x9 t0.5 q25+2edge900", 18, 9, 0.5, 36, 18, rows((-8.5, 8.5), (0,), 900), q=25),
    Mat("8x8 t0.3 corner400 s8e4", 8, 8, 0.3, 16, 16, [(3.5, 3.5, 400)], soil=(8.0e4, 0.3, 3000)),
    Mat("16x16 t1.0 q50 s1e4", 16, 16, 1.0, 16, 16, q=50, soil=(1.0e4, 0.3, 3000)),
    Mat("40x20 t0.6 8col1500", 40, 20, 0.6, 40, 20, rows((-15, -5, 5, 15), (-5, 5), 1500)),
    Mat("6x6 t0.8 col900 e0.8", 6, 6, 0.8, 24, 24, [(0.8, 0, 900)]),
    Mat("14x10 t0.45 2patch100", 14, 10, 0.45, 28, 20, patch(-4, 0, 2, 100) + patch(4, 0, 2, 100)),
    Mat("12x6 t0.5 col700 edge", 12, 6, 0.5, 24, 12, [(5.5, 0, 700)]),
    Mat("L20x20 12col800", 20, 20, 0.6, 20, 20,
        [(y, z, 800) for y in (-7.5, -2.5, 2.5, 7.5) for z in (-7.5, -2.5, 2.5, 7.5) if not (y > 0 and z > 0)], cut=True),
    Mat("25x25 t0.7 16col1000", 25, 25, 0.7, 50, 50, rows((-9, -3, 3, 9), (-9, -3, 3, 9), 1000)),
    Mat("10x4 t0.4 col600 y4.5", 10, 4, 0.4, 20, 8, rows((-4.5, 4.5), (0,), 600)),
    Mat("9x9 t0.6 q30+col300", 9, 9, 0.6, 18, 18, [(0, 0, 300)], q=30),
    Mat("20x20 t0.25 4col400", 20, 20, 0.25, 40, 40, rows((-5, 5), (-5, 5), 400)),
    Mat("15x8 t0.5 3col1500 s1e5", 15, 8, 0.5, 30, 16, rows((-5, 0, 5), (0,), 1500), soil=(1.0e5, 0.35, 3000)),
    Mat("6x4 t0.06 col50 k20", 6, 4, 0.06, 12, 8, [(0, 0, 50)], soil=(4.0e4, 0.3, 20)),
    Mat("12x12 t0.2 centre500", 12, 12, 0.2, 24, 24, [(0, 0, 500)]),
    Mat("12x8 t0.5 2col900", 12, 8, 0.5, 24, 16, rows((-3, 3), (0,), 900)),
    Mat("8x8 t0.4 4col300", 8, 8, 0.4, 16, 16, rows((-2, 2), (-2, 2), 300)),
    Mat("16x6 t0.5 3col800", 16, 6, 0.5, 32, 12, rows((-6, 0, 6), (0,), 800)),
    Mat("20x20 t0.6 q30", 20, 20, 0.6, 20, 20, q=30),
    Mat("6x3 t0.35 col400 y2.7", 6, 3, 0.35, 24, 12, rows((-2.7, 2.7), (0,), 400)),
    Mat("10x10 t0.4 4col500 (4,4)", 10, 10, 0.4, 20, 20, rows((-4, 4), (-4, 4), 500)),
    Mat("12x12 t0.5 4col700 (5,5) s2e4", 12, 12, 0.5, 24, 24, rows((-5, 5), (-5, 5), 700), soil=(2.0e4, 0.3, 3000)),
    Mat("8x4 t0.35 col400 y3.5", 8, 4, 0.35, 16, 8, rows((-3.5, 3.5), (0,), 400)),
    Mat("14x5 t0.5 col900 y6 s4e4", 14, 5, 0.5, 28, 10, rows((-6, 6), (0,), 900), soil=(4.0e4, 0.3, 3000)),
    Mat("16x16 t0.8 9col1200 s5e4", 16, 16, 0.8, 16, 16, rows((-6, 0, 6), (-6, 0, 6), 1200), soil=(5.0e4, 0.3, 3000)),
    Mat("20x10 t0.6 6col1000", 20, 10, 0.6, 20, 10, rows((-7, 0, 7), (-2.5, 2.5), 1000)),
    Mat("10x6 t0.4 q20", 10, 6, 0.4, 20, 12, q=20),
    Mat("9x9 t0.5 centre1200", 9, 9, 0.5, 18, 18, [(0, 0, 1200)]),
    Mat("12x4 t0.45 3col500", 12, 4, 0.45, 24, 8, rows((-4, 0, 4), (0,), 500)),
    Mat("18x12 t0.6 6col900 edges", 18, 12, 0.6, 18, 12, rows((-8.5, 0, 8.5), (-5.5, 5.5), 900)),
    Mat("6x6 t0.5 4col300 (2.5,2.5)", 6, 6, 0.5, 12, 12, rows((-2.5, 2.5), (-2.5, 2.5), 300)),
    Mat("14x5 t0.5 col900 y6 s4e4 k1e4", 14, 5, 0.5, 28, 10, rows((-6, 6), (0,), 900), soil=(4.0e4, 0.3, 10000)),
    Mat("10x4 t0.4 col600 y4.5 k1000", 10, 4, 0.4, 20, 8, rows((-4.5, 4.5), (0,), 600), soil=(3.0e4, 0.3, 1000)),
    Mat("12x8 t0.3 col600 corner (5,3) s5e4 nu.25", 12, 8, 0.3, 24, 16, [(5, 3, 600)], soil=(5.0e4, 0.25, 3000)),
]

ELEMENT = {4: "LINEAR4\tNORMAL_INTEGRATION", 8: "QUAD8\tREDUCED_INTEGRATION", 9: "QUAD9\tNORMAL_INTEGRATION"}


def model(m, nnode, cap):
    """The model file's text; the corner nodes' (y, z) by node number."""
    ys, zs = grid(m.ly, 2 * m.ny), grid(m.lz, 2 * m.nz)
    number = {}

    def node(a, b):  # half-grid indices
        if (a, b) not in number:
            number[(a, b)] = len(number) + 1
        return number[(a, b)]

    elements = []
    for j in reversed(range(m.nz)):
        for i in range(m.ny):
            if not m.active(i, j):
                continue
            a, b = 2 * i, 2 * j + 2  # top left, then +y, then down
            corners = [(a, b), (a + 2, b), (a + 2, b - 2), (a, b - 2)]
            sides = [(a + 1, b), (a + 2, b - 1), (a + 1, b - 2), (a, b - 1)]
            nodes = corners + (sides if nnode >= 8 else []) + ([(a + 1, b - 1)] if nnode == 9 else [])
            elements.append([node(*p) for p in nodes])
    out = ["V4.1", "TITLE", m.name, "SOIL_STIFFNESS_DATA_MINDLIN", "%g\t%g\t%g" % m.soil,
           "END_SOIL_STIFFNESS_DATA_MINDLIN", "UNIT_DATA", "*\t0", "END_UNIT_DATA", "NODE_DATA"]
    for (a, b), n in sorted(number.items(), key=lambda kv: kv[1]):
        out.append("*\t%d\t0\t%.10g\t%.10g" % (n, ys[a], zs[b]))
    out += ["END_NODE_DATA", "MATERIAL_DATA", "*\tALL\t0\t%g\t%g\t0.2\t%g" % (m.e, m.e, m.t), "END_MATERIAL_DATA",
            "ELEMENT_DATA", "\t" + ELEMENT[nnode]]
    for k, nodes in enumerate(elements):
        out.append("*\t%d\t1\t" % (k + 1) + "\t".join(map(str, nodes)))
    out += ["END_ELEMENT_DATA", "NODAL_CONSTRAINT_DATA", "*\tALL\t 0  1  1  1  0  0 \t0\t0\t0\t0\t0\t0",
            "END_NODAL_CONSTRAINT_DATA"]
    if m.q:
        out += ["DISTRIBUTED_LOAD_DATA", "*\tALL\t 1  0  0  0  0  0 \t%g\t0\t0\t0\t0\t0" % m.q,
                "END_DISTRIBUTED_LOAD_DATA"]
    if m.columns:
        out.append("CONCENTRATED_LOAD_DATA")
        out += ["*\t 0  %.10g  %.10g \t%g\t0\t0\t0\t0\t0" % c for c in m.columns]
        out.append("END_CONCENTRATED_LOAD_DATA")
    out += ["TIME_STEPPING_DATA", "1\t0\t1\t1\t%d\t0.0001" % cap, "END_TIME_STEPPING_DATA", "NODESET_DATA", "*\tALL",
            "END_ALL", "END_NODESET_DATA", "", "ELEMENTSET_DATA", "*\tALL", "END_ALL", "END_ELEMENTSET_DATA", "",
            "EDGESET_DATA", "*\tALL", "END_ALL", "END_EDGESET_DATA", "", "MODEL_PROFILE_DATA", "0", "END_DATA", ""]
    corners = {n: (a // 2, b // 2) for (a, b), n in number.items() if a % 2 == 0 and b % 2 == 0}
    return "\n".join(out), corners


def run(build, work, m, nnode, cap):
    stem = re.sub(r"[^A-Za-z0-9.]+", "_", m.name) + "_q%d" % nnode
    # Each run in a folder of its own: runs side by side in one folder
    # disturb each other's files.
    work = os.path.join(work, stem)
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, stem + ".slb")
    text, corners = model(m, nnode, cap)
    with open(path, "w") as f:
        f.write(text)
    p = subprocess.run([os.path.join(build, "bin", "brennix-run"), path], capture_output=True, text=True)
    status = re.search(r"Status: (\S+)", p.stdout)
    if not status or status.group(1) == "failed":
        sys.stderr.write("%s: %s\n" % (stem, (p.stdout + p.stderr).strip().splitlines()[-1:]))
    r = {"status": status.group(1) if status else "?", "iterations": 0, "lifted": "", "w": {}}
    try:
        sms = open(os.path.join(work, stem + ".sms")).read()
        r["iterations"] = len(re.findall(r"^iter =", sms, re.M))
        lift = re.search(r"\(([0-9.]+) % of the slab's area\)", sms)
        r["lifted"] = lift.group(1) + " %" if lift else ""
    except OSError:
        pass
    try:
        sou = open(os.path.join(work, stem + ".sou")).read()
        block = sou[sou.rindex("Displacements"):]
        for line in block.splitlines()[3:]:
            f = line.split()
            if len(f) != 7:
                break
            n = int(f[0])
            if n in corners:
                r["w"][corners[n]] = float(f[1])
    except (OSError, ValueError):
        pass
    return r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("work")
    ap.add_argument("-j", type=int, default=4)
    ap.add_argument("--only", default="")
    ap.add_argument("--cap", type=int, default=50)
    ap.add_argument("--elements", default="4,8,9")
    ap.add_argument("--refine", type=int, default=0)
    ap.add_argument("--k0", type=float, default=0.0)
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    mats = [m for m in MATS if a.only in m.name]
    if a.k0 > 0:
        for m in mats:
            m.soil = (m.soil[0], m.soil[1], a.k0)
    kinds = [int(k) for k in a.elements.split(",")]
    f = a.refine

    def fine(m):
        return Mat(m.name + " fine", m.ly, m.lz, m.t, m.ny * f, m.nz * f, m.columns, m.q, m.soil, m.e, m.cut)

    def difference(r, ref, step=1):
        """Largest difference of r from ref at ref's corners, in per cent of ref's largest deflection."""
        if not ref or not ref["w"] or not r["w"]:
            return ""
        wmax = max(abs(w) for (i, j), w in ref["w"].items() if i % step == 0 and j % step == 0)
        d = max(abs(r["w"].get((i // step, j // step), float("nan")) - w) for (i, j), w in ref["w"].items()
                if i % step == 0 and j % step == 0)
        return "%.2f %%" % (100 * d / wmax)

    with ThreadPoolExecutor(a.j) as pool:
        jobs = {(m.name, k): pool.submit(run, a.build, a.work, m, k, a.cap) for m in mats for k in kinds}
        if f > 1:
            jobs.update({(m.name, "fine"): pool.submit(run, a.build, a.work, fine(m), 4, a.cap) for m in mats})
        results = {key: job.result() for key, job in jobs.items()}
    print("%-42s %-5s %6s %5s %8s %8s %8s" % ("mat", "elem", "status", "iter", "lifted", "dw/wmax",
                                               "fine Q4" if f > 1 else ""))
    failed = 0
    for m in mats:
        q4 = results.get((m.name, 4))
        for k in kinds + (["fine"] if f > 1 else []):
            r = results[(m.name, k)]
            diff = difference(r, q4) if k != 4 and k != "fine" else ""
            against_fine = difference(r, results[(m.name, "fine")], f) if f > 1 and k != "fine" else ""
            failed += r["status"] != "0"
            print("%-42s %-5s %6s %5d %8s %8s %8s" % (m.name, "Q%s" % k if k != "fine" else "Q4x%d" % f, r["status"],
                                                      r["iterations"], r["lifted"], diff, against_fine))
    print("runs %d, not settled %d" % (len(results), failed))


if __name__ == "__main__":
    sys.exit(main())
