#!/usr/bin/env python3
"""Ladder of address-space limits (ulimit -v): at each limit a mat is run by
brennix-run (the solver on a thread of the runner) and as the program runs
it under a limit (bench_run_limits: the solver in the program's server,
brennix-solver).  Prints per limit each side's status and the largest
address space (VmPeak) of the process that ran the solver, and the box's
words on what the run needs where the server's run ends for want of room.

    bench/run_limits.py BUILD_DIR WORK_DIR [--limits 100,125,150] [--only SUBSTRING] [--maps]
                        [--held-out] [--estimate PROBE_MB]

--maps prints, for each side at the first limit, the address space of the
process at its largest, by mapping (libraries by name, heap, stacks,
anonymous mappings).

--held-out takes the mats of HELD_OUT (sizes, element kinds and soils the
estimate was not set on) in place of CASES.

--estimate PROBE_MB checks the box's estimate in place of the ladder: the
server's run at PROBE_MB gives the limit the box names (E); each side then
runs twice at E, which must complete, and once at 90, 80 and 77 % of E
(an estimate at most 30 % high fails at 77 %).
"""

import argparse
import os
import re
import resource
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mindlin_mats import Mat, model, rows  # noqa: E402

WINKLER = "DISTRIBUTED_STIFFNESS_DATA\n*\tALL\t 1  0  0  0  0  0 \t%g\t0\t0\t0\t0\t0\nEND_DISTRIBUTED_STIFFNESS_DATA\n"


VLASOV = "SOIL_STIFFNESS_DATA_VLASOV\n%g\t%g\t%g\t%g\t%g\nEND_SOIL_STIFFNESS_DATA_VLASOV\n"


def on_vlasov(text, soil):
    """The model with the half-space soil replaced by the Vlasov soil of
    (E, E at the bottom, Poisson's ratio, depth, gamma)."""
    return re.sub(r"SOIL_STIFFNESS_DATA_MINDLIN\n.*?\nEND_SOIL_STIFFNESS_DATA_MINDLIN\n", VLASOV % soil, text)


def on_winkler(text, k):
    """The model with the half-space soil replaced by Winkler springs of k."""
    text = re.sub(r"SOIL_STIFFNESS_DATA_MINDLIN\n.*?\nEND_SOIL_STIFFNESS_DATA_MINDLIN\n", "", text)
    return text.replace("\nTIME_STEPPING_DATA", "\n" + WINKLER % k + "TIME_STEPPING_DATA", 1)


# (name, mat, nodes per element, Winkler k or None for the half-space).  The
# audit's mat first (60 x 40 8-node, E 1000, q 50), then mats of other
# sizes, element kinds and soils.
CASES = [
    ("audit 60x40 Q8 half-space", Mat("a", 60, 40, 0.5, 60, 40, q=50, soil=(1000, 0.3, 500)), 8, None),
    ("50x50 Q8 half-space E3000", Mat("b", 50, 50, 0.5, 50, 50, q=50, soil=(3000, 0.3, 1500)), 8, None),
    ("44x36 Q9 half-space", Mat("c", 44, 36, 0.6, 44, 36, rows((-10, 10), (-8, 8), 900), soil=(2e4, 0.3, 3000)), 9,
     None),
    ("90x70 Q4 half-space", Mat("d", 45, 35, 0.5, 90, 70, q=30, soil=(5000, 0.3, 2000)), 4, None),
    ("56x56 Q8 Winkler", Mat("e", 28, 28, 0.5, 56, 56, q=40), 8, 8000),
    ("120x80 Q4 Winkler", Mat("f", 60, 40, 0.4, 120, 80, rows((-20, 0, 20), (-10, 10), 700)), 4, 5000),
    ("40x30 Q9 Winkler", Mat("g", 40, 30, 0.5, 40, 30, q=25), 9, 12000),
]


# Mats the estimate was not set on: other sizes, shapes (an L), loads and
# soils; a soil of a number is Winkler's k, a tuple of five the Vlasov soil.
HELD_OUT = [
    ("80x64 Q4 half-space 9 columns", Mat("h1", 40, 32, 0.6, 80, 64, rows((-12, 0, 12), (-10, 0, 10), 1500),
                                          soil=(8000, 0.3, 2500)), 4, None),
    ("L 72x72 Q4 half-space", Mat("h2", 36, 36, 0.5, 72, 72, q=40, soil=(4000, 0.35, 1500), cut=True), 4, None),
    ("36x30 Q8 half-space", Mat("h3", 36, 30, 0.7, 36, 30, q=60, soil=(6000, 0.3, 2000)), 8, None),
    ("40x40 Q9 half-space", Mat("h4", 20, 20, 0.5, 40, 40, rows((-5, 5), (-5, 5), 900), soil=(1e4, 0.3, 3000)),
     9, None),
    ("100x60 Q4 Winkler", Mat("h5", 50, 30, 0.5, 100, 60, q=30), 4, 6000),
    ("48x40 Q8 Vlasov", Mat("h6", 24, 20, 0.5, 48, 40, q=40), 8, (30000, 28000, 0.3, 6.5, 1.2)),
    ("64x52 Q4 Vlasov", Mat("h7", 32, 26, 0.5, 64, 52, rows((-8, 8), (-6, 6), 800)), 4, (20000, 15000, 0.3, 5, 1)),
    ("32x30 Q9 Vlasov", Mat("h8", 32, 30, 0.6, 32, 30, q=25), 9, (40000, 30000, 0.25, 8, 1.5)),
]


def limit_setter(megabytes):
    def set_limit():
        size = megabytes << 20
        resource.setrlimit(resource.RLIMIT_AS, (size, size))
    return set_limit


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def status_kb(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


def maps_by_kind(pid):
    """KB of the address space by mapping: libraries by file name, [heap],
    [stack], anonymous."""
    kinds = {}
    try:
        with open("/proc/%d/maps" % pid) as f:
            for line in f:
                fields = line.split()
                lo, hi = (int(x, 16) for x in fields[0].split("-"))
                name = os.path.basename(fields[5]) if len(fields) > 5 else "anonymous"
                kinds[name] = kinds.get(name, 0) + (hi - lo) // 1024
    except OSError:
        return {}
    return kinds


def watch(command, cwd, megabytes, server):
    """Runs the command under the limit; its output, its exit status, the
    largest VmPeak seen of the process that runs the solver (the server
    child of bench_run_limits, else the command itself) and the mappings at
    the largest VmSize seen."""
    p = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         preexec_fn=limit_setter(megabytes))
    peak, size, maps = 0, 0, {}
    while p.poll() is None:
        pids = children(p.pid) if server else [p.pid]
        for pid in pids:
            peak = max(peak, status_kb(pid, "VmPeak"))
            now = status_kb(pid, "VmSize")
            if now > size:
                size, maps = now, maps_by_kind(pid) or maps
        time.sleep(0.005)
    out = p.stdout.read()
    return out, p.returncode, peak // 1024, maps


def box_figures(out):
    need = re.search(r"needs some (\d+) MB", out)
    taken = re.search(r"had taken (\d+) MB", out)
    return (need.group(1) if need else "-"), (taken.group(1) if taken else "-")


def print_maps(side, maps):
    total = sum(maps.values())
    print("    %s at its largest: %d MB" % (side, total // 1024))
    for name, kb in sorted(maps.items(), key=lambda kv: -kv[1])[:12]:
        print("      %8.1f MB  %s" % (kb / 1024, name))


def case_text(case):
    name, mat, nnode, soil = case
    text, _ = model(mat, nnode, 50)
    if isinstance(soil, tuple):
        text = on_vlasov(text, soil)
    elif soil is not None:
        text = on_winkler(text, soil)
    return text


def run_sides(build, work, stem, text, mb, sides_run=("runner", "server")):
    """Each side's (verdict, peak MB, output, maps) under a limit of mb."""
    sides = {}
    for side, program in (("runner", "brennix-run"), ("server", "bench_run_limits")):
        if side not in sides_run:
            continue
        folder = os.path.join(work, stem, side)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "mat.slb")
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        with open(path, "w") as f:
            f.write(text)
        out, code, peak, maps = watch([os.path.join(build, "bin", program), path], folder, mb, side == "server")
        sides[side] = ("completes" if code == 0 else "fails", peak, out, maps)
    return sides


def heading(case, text):
    print("%s (%d nodes)" % (case[0], len(re.findall(r"^\*\t\d+\t0\t", text, re.M))))


def check_estimate(build, work, case, probe):
    """The limit the box names at a run of `probe` MB, and how each side
    runs at it and below it."""
    text = case_text(case)
    stem = re.sub(r"[^A-Za-z0-9]+", "_", case[0])
    heading(case, text)
    need, taken = box_figures(run_sides(build, work, stem, text, probe, ("server",))["server"][2])
    print("  at %d MB the box names %s MB (had taken %s MB)" % (probe, need, taken))
    if need == "-":
        return
    estimate = int(need)
    print("  limit MB | runner (peak MB) | server (peak MB)")
    for mb in (estimate, estimate, int(estimate * 0.9), int(estimate * 0.8), int(estimate * 0.77)):
        sides = run_sides(build, work, stem, text, mb)
        print("  %8d | %-9s (%4d) | %-9s (%4d)" % (mb, sides["runner"][0], sides["runner"][1], sides["server"][0],
                                                  sides["server"][1]))
        sys.stdout.flush()


def ladder(build, work, case, limits, show_maps):
    text = case_text(case)
    stem = re.sub(r"[^A-Za-z0-9]+", "_", case[0])
    heading(case, text)
    print("  limit MB | runner (peak MB) | server (peak MB) | box: needs / had taken MB")
    for k, mb in enumerate(limits):
        sides = run_sides(build, work, stem, text, mb)
        need, taken = box_figures(sides["server"][2])
        print("  %8d | %-9s (%4d) | %-9s (%4d) | %s / %s" % (mb, sides["runner"][0], sides["runner"][1],
                                                              sides["server"][0], sides["server"][1], need, taken))
        if show_maps and k == 0:
            for side in ("runner", "server"):
                print_maps(side, sides[side][3])
        sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("work")
    ap.add_argument("--limits", default="100,110,120,130,140,150,160,175,200,225,250,300")
    ap.add_argument("--only", default="")
    ap.add_argument("--maps", action="store_true")
    ap.add_argument("--held-out", action="store_true")
    ap.add_argument("--estimate", type=int, default=0)
    a = ap.parse_args()
    limits = [int(x) for x in a.limits.split(",")]
    for case in HELD_OUT if a.held_out else CASES:
        if a.only not in case[0]:
            continue
        if a.estimate:
            check_estimate(os.path.abspath(a.build), os.path.abspath(a.work), case, a.estimate)
        else:
            ladder(os.path.abspath(a.build), os.path.abspath(a.work), case, limits, a.maps)


if __name__ == "__main__":
    main()
