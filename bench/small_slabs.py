#!/usr/bin/env python3
"""Random small slabs on the half-space soil under one column near an edge.

Each slab has 3 x 2 to 8 x 6 square elements of 0.5 or 1 m (4-, 8- or
9-node), a thickness of 0.2 to 1 m and one column of 100 to 1,000 kN at
most 0.3 m inside an edge (or a corner), and runs from the initial
stiffnesses 300, 3,000 and 30,000 through brennix-run.  Prints one row per
run that did not settle (status, soil iterations, the column's distance
from the nearest edge in element widths and the message file's last error
line) and counts the runs by outcome; with --all every run's row.

    bench/small_slabs.py BUILD_DIR WORK_DIR [--seed S] [--count N] [--elements 4,8,9]
                         [--k0 300,3000,30000] [--cap 200] [--all] [-j N]

A slab is drawn from the seed and its number alone, so that the same slab
runs again on another build.
"""

import argparse
import os
import random
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mindlin_mats  # noqa: E402
from settling_counts import with_start  # noqa: E402


def slab(seed, k):
    """(name, Mat, element kind, the column's distance from the nearest edge in element widths)."""
    rng = random.Random(seed * 100003 + k)
    h = rng.choice([0.5, 1.0])
    ny, nz = rng.randint(3, 8), rng.randint(2, 6)
    ly, lz = ny * h, nz * h
    inside = rng.uniform(0.02, 0.3)
    along = rng.uniform(-0.5, 0.5)
    side = rng.randrange(5)
    if side == 4:  # near a corner
        y, z = ly / 2 - inside, lz / 2 - rng.uniform(0.02, 0.3)
    elif side < 2:
        y, z = along * ly, (lz / 2 - inside) * (1 if side == 0 else -1)
    else:
        y, z = (ly / 2 - inside) * (1 if side == 2 else -1), along * lz
    edge = min(ly / 2 - abs(y), lz / 2 - abs(z)) / h
    t = round(rng.uniform(0.2, 1.0), 2)
    load = round(rng.uniform(100, 1000))
    nnode = rng.choice([4, 8, 9])
    name = "s%d_%d %gx%g h%g t%g Q%d (%.3f,%.3f) %d" % (seed, k, ly, lz, h, t, nnode, y, z, load)
    return name, mindlin_mats.Mat(name, ly, lz, t, ny, nz, [(y, z, load)]), nnode, edge


def run(build, folder, text):
    """Status, soil iterations and last error line of one model text."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "slab.slb")
    with open(path, "w") as f:
        f.write(text)
    p = subprocess.run([os.path.join(build, "bin", "brennix-run"), path], capture_output=True, text=True)
    status = re.search(r"Status: (\S+)", p.stdout)
    try:
        with open(os.path.join(folder, "slab.sms")) as f:
            sms = f.read()
    except OSError:
        sms = ""
    errors = [line.strip() for line in sms.splitlines()
              if ("***" in line or "pivot" in line) and "Analysis terminated" not in line]
    return (status.group(1) if status else "?"), len(re.findall(r"^iter =", sms, re.M)), (errors[-1] if errors else "")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("work")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=250)
    ap.add_argument("--elements", default="4,8,9", type=lambda t: [int(k) for k in t.split(",")])
    ap.add_argument("--k0", default="300,3000,30000")
    ap.add_argument("--cap", type=int, default=200)
    ap.add_argument("--all", action="store_true")
    ap.add_argument("-j", type=int, default=2)
    a = ap.parse_args()
    starts = [float(k) for k in a.k0.split(",")]
    slabs = [s for s in (slab(a.seed, k) for k in range(a.count)) if s[2] in a.elements]
    with ThreadPoolExecutor(a.j) as pool:
        jobs = {(s[0], k0): pool.submit(run, a.build, os.path.join(a.work, "%d_%d" % (i, k0)),
                                         with_start(mindlin_mats.model(s[1], s[2], a.cap)[0], k0, a.cap))
                for i, s in enumerate(slabs) for k0 in starts}
        results = {key: job.result() for key, job in jobs.items()}
    tally = {}
    for name, _, nnode, edge in slabs:
        for k0 in starts:
            status, iterations, error = results[(name, k0)]
            kind = "settled" if status == "0" else ("mechanism" if "mechanism" in error else "other")
            tally[(nnode, kind)] = tally.get((nnode, kind), 0) + 1
            if a.all or kind != "settled":
                print("%-48s k0 %-6g %-7s %4d  edge %.3f  %s" % (name, k0, status, iterations, edge, error[:110]))
    for (nnode, kind), n in sorted(tally.items()):
        print("Q%d %s: %d" % (nnode, kind, n))


if __name__ == "__main__":
    sys.exit(main())
