#!/usr/bin/env python3
"""Where one solver run's processor time goes, by perf samples.

Runs itorve-run of a build on a numeric input (bench_analysis --write makes
the Winkler mats) under `perf record -g`, pinned to one core, and counts
the samples of the elimination: those whose call chain passes through the
frontal factorization, those in the BLAS, and the page faults taken in a
copy (memmove) or a fill (memset), which in the solver are the copies into
the equation store and the clearing of the front (the C library keeps no
frame pointers, so the chain above them is lost).  Prints per build the
elimination's samples (as seconds: its processor time, against which the
operations bench_analysis gives make its rate), the share of them spent
zeroing fresh pages (the kernel's clear_page / clear_huge_page under a
page fault), in page faults at all, and in the BLAS, and the whole run's
zeroing by the first function of the program that took the fault.

    bench/frontal_profile.py FILE.sin BIN [BIN ...] [--core C] [--freq HZ]

BIN is a folder holding itorve-run and Parvane_DLL.so (a build's bin/).
"""

import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile

ZEROING = ("clear_page", "clear_huge_page", "folio_zero_user")


def samples(script):
    """The samples of `perf script` output (a line of the thread, then its frames): each a
    list of its frame lines, leaf first."""
    out, cur = [], []
    for line in script.splitlines():
        if not line.strip():
            if cur:
                out.append(cur[1:])
            cur = []
        else:
            cur.append(line.strip())
    if cur:
        out.append(cur[1:])
    return out


def user_frames(frames):
    return [f for f in frames if "[kernel" not in f and "vmlinux" not in f]


def in_elimination(frames):
    users = user_frames(frames)
    if any("Factorization" in f for f in users):
        return True
    if not users:
        return False
    first = users[0]
    if "blas" in first.lower():
        return True
    fault = any("page_fault" in f for f in frames)
    return fault and ("memmove" in first or "memset" in first)


def profile(sin, binary, core, freq):
    work = tempfile.mkdtemp(prefix="frontal_profile_")
    try:
        shutil.copy(sin, os.path.join(work, "mat.sin"))
        data = os.path.join(work, "perf.data")
        env = dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1")
        run = ["perf", "record", "-q", "-g", "-F", str(freq), "-o", data, "--", "taskset", "-c", str(core),
               os.path.join(binary, "itorve-run"), "mat.sin"]
        subprocess.run(run, cwd=work, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        script = subprocess.run(["perf", "script", "-i", data, "-F", "comm,tid,ip,sym,dso"], cwd=work, check=True,
                                capture_output=True, text=True).stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    every = samples(script)
    elim = zero = fault = blas = 0
    zeroing_by = collections.Counter()
    for frames in every:
        leaf = frames[0] if frames else ""
        zeroing = any(z in leaf for z in ZEROING)
        if zeroing:
            users = user_frames(frames)
            zeroing_by[users[0].split(" ", 1)[-1].split("(")[0].strip() if users else "?"] += 1
        if not in_elimination(frames):
            continue
        elim += 1
        zero += zeroing
        fault += any("page_fault" in f for f in frames)
        blas += "blas" in leaf.lower()
    share = lambda n: 100.0 * n / max(elim, 1)
    print(f"{binary}: {len(every)} samples, {elim} in the elimination (about {elim / freq:.2f} s of "
          f"processor time): zeroing {share(zero):.1f} %, "
          f"page faults {share(fault):.1f} %, BLAS {share(blas):.1f} %")
    print("  zeroing of the whole run by the function that took the fault: " +
          ", ".join(f"{name} {n}" for name, n in zeroing_by.most_common(5)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sin")
    ap.add_argument("bins", nargs="+")
    ap.add_argument("--core", type=int, default=0)
    ap.add_argument("--freq", type=int, default=1999)
    args = ap.parse_args()
    if shutil.which("perf") is None:
        sys.exit("perf is not installed")
    with open("/proc/loadavg") as f:
        print("load", f.read().split()[0])
    for b in args.bins:
        profile(os.path.abspath(args.sin), os.path.abspath(b), args.core, args.freq)


if __name__ == "__main__":
    main()
