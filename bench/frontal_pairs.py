#!/usr/bin/env python3
"""Whole solver runs of two builds in interleaved pairs (A B A B ...).

The Winkler mats of bench_analysis (115 divisions: 40,136 nodes; 182
divisions: 100,101 nodes; the one factor of each run mostly on the scratch
unit), written by `bench_analysis --write`, each run
by itorve-run of build A and of build B in turn, pinned to one core.  Per
size: user, system and CPU seconds, peak memory and page faults (first
touches of fresh pages; more where the kernel had no huge page to give)
of each build (min / median / max over the pairs), the ratios A/B taken
pair by pair, the 1-minute load at the start and the end and at the start
of each pair, and whether
every run's step results (.sds) and listing (.sou, less its printed
execution time) are byte-identical to the first run of B.

    bench/frontal_pairs.py A_BIN B_BIN [--pairs N] [--core C] [--work DIR] [DIVISIONS ...]

A_BIN and B_BIN are folders holding itorve-run and Parvane_DLL.so (a build's
bin/); the mats are written by the bench_analysis of A_BIN.  Default: 3
pairs after one unmeasured pair, core 0, divisions 115 and 182.  The runs'
scratch files go to the --work folder (a fresh one in the temporary folder
by default): the 100,101-node factor takes some 4 GB there; on a tmpfs its
transfers are copies in memory, not the disk's.
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def digest(path, skip=None):
    h = hashlib.md5()
    with open(path, "rb") as f:
        for line in f:
            if skip is None or skip not in line:
                h.update(line)
    return h.hexdigest()


def run(binary, folder, core):
    """One run of itorve-run in `folder`: (user s, system s, peak MiB, results digest, page faults)."""
    for ext in (".sou", ".sds", ".sms", ".cut"):
        path = os.path.join(folder, "mat" + ext)
        if os.path.exists(path):
            os.remove(path)
    env = dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1")
    cmd = ["taskset", "-c", str(core), os.path.join(binary, "itorve-run"), os.path.join(folder, "mat.sin")]
    child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{cmd[-2]} failed in {folder}")
    results = digest(os.path.join(folder, "mat.sds")) + digest(os.path.join(folder, "mat.sou"), b"Execution time")
    return usage.ru_utime, usage.ru_stime, usage.ru_maxrss / 1024.0, results, usage.ru_minflt + usage.ru_majflt


def spread(values):
    return f"{min(values):8.3f} {statistics.median(values):8.3f} {max(values):8.3f}"


def pairs(a_bin, b_bin, n, core, work, divisions):
    folders = {}
    for side in ("A", "B"):
        folders[side] = os.path.join(work, f"{side}{divisions}")
        os.makedirs(folders[side], exist_ok=True)
    mat = os.path.join(folders["A"], "mat.sin")
    subprocess.run([os.path.join(a_bin, "bench_analysis"), "--write", str(divisions), mat], check=True)
    shutil.copy(mat, os.path.join(folders["B"], "mat.sin"))
    start = load()
    figures = {"A": [], "B": []}
    loads = []
    reference = None
    identical = True
    for p in range(n + 1):
        if p > 0:
            loads.append(load())
        for side, binary in (("A", a_bin), ("B", b_bin)):
            f = run(binary, folders[side], core)
            reference = reference or f[3]
            identical = identical and f[3] == reference
            if p > 0:
                figures[side].append(f)
    end = load()
    print(f"mat {divisions}: {n} pairs on core {core}, load {start:.1f} at the start, {end:.1f} at the end")
    print("load at the start of each pair: " + ", ".join(f"{x:.1f}" for x in loads))
    print(f"{'':22} {'min':>8} {'median':>8} {'max':>8}")
    for side in ("A", "B"):
        rows = figures[side]
        print(f"{side} user s{'':14} {spread([r[0] for r in rows])}")
        print(f"{side} system s{'':12} {spread([r[1] for r in rows])}")
        print(f"{side} CPU s{'':15} {spread([r[0] + r[1] for r in rows])}")
        print(f"{side} peak MiB{'':12} {spread([r[2] for r in rows])}")
        print(f"{side} page faults{'':9} {spread([r[4] for r in rows])}")
    a, b = figures["A"], figures["B"]
    print(f"A/B user{'':14} {spread([x[0] / y[0] for x, y in zip(a, b)])}")
    print(f"A/B CPU{'':15} {spread([(x[0] + x[1]) / (y[0] + y[1]) for x, y in zip(a, b)])}")
    print("A/B CPU by pair: " + ", ".join(f"{(x[0] + x[1]) / (y[0] + y[1]):.3f}" for x, y in zip(a, b)))
    print(f"results byte-identical in every run: {'yes' if identical else 'NO'}")
    print()
    return identical


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a_bin")
    ap.add_argument("b_bin")
    ap.add_argument("divisions", nargs="*", type=int, default=[115, 182])
    ap.add_argument("--pairs", type=int, default=3)
    ap.add_argument("--core", type=int, default=0)
    ap.add_argument("--work", default="")
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="frontal_pairs_")
    ok = all([pairs(args.a_bin, args.b_bin, args.pairs, args.core, work, d) for d in args.divisions])
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
