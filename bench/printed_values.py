#!/usr/bin/env python3
"""Printed step results of two builds' runs compared value by value.

Takes two work folders of bench/settling_counts.py (the same models run by
two builds) and compares each run's step results (.sds) printed value by
printed value.  A value moved where it differs by more than one unit of its
last printed digit.  With --reference BUILD each run whose values moved is
run again by BUILD at a tolerance --tighter times tighter (iteration limit
--cap), which settles to the contact problem's own answer (a row says so
where it does not settle), and each moved
value counts as farther where the second folder's value lies farther from
that reference than the first folder's by more than one unit.

    bench/printed_values.py BEFORE_DIR AFTER_DIR [--reference BUILD] [--tighter 100] [--cap 1000]

One row per run that is not byte-identical: values moved, and of those how
many are farther from the reference; the last line counts the runs.
"""

import argparse
import os
import re
import subprocess
import sys

NUMBER = re.compile(r"-?\d+\.\d+E[-+]\d+")


def printed(path):
    """The printed values of a results file, in order, as (value, unit of the last digit)."""
    with open(path) as f:
        text = f.read()
    out = []
    for token in NUMBER.findall(text):
        mantissa, exponent = token.split("E")
        digits = len(mantissa.split(".")[1])
        out.append((float(token), 10.0 ** (int(exponent) - digits)))
    return out


def results(folder):
    """Results files under a work folder, by their path below it."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".sds"):
                path = os.path.join(root, name)
                found[os.path.relpath(path, folder)] = path
    return found


def tighter_run(build, model, folder, tighter, cap):
    """Runs the model file at a tolerance `tighter` times tighter; the path of its results, or None where
    the run did not settle."""
    with open(model) as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines[:-1]):
        if line.strip() == "TIME_STEPPING_DATA":
            fields = lines[i + 1].split("\t")
            fields[4] = str(cap)
            fields[5] = "%g" % (float(fields[5]) / tighter)
            lines[i + 1] = "\t".join(fields)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, os.path.basename(model))
    with open(path, "w") as f:
        f.write("\n".join(lines))
    p = subprocess.run([os.path.join(build, "bin", "brennix-run"), path], capture_output=True, text=True)
    status = re.search(r"Status: (\S+)", p.stdout)
    return os.path.splitext(path)[0] + ".sds" if status and status.group(1) == "0" else None


def moved(before, after):
    """Indices of the values that differ by more than one unit of their last digit."""
    return [i for i, ((a, ua), (b, ub)) in enumerate(zip(before, after)) if abs(a - b) > 1.0001 * max(ua, ub)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--reference")
    ap.add_argument("--tighter", type=float, default=100.0)
    ap.add_argument("--cap", type=int, default=1000)
    a = ap.parse_args()
    before, after = results(a.before), results(a.after)
    same = changed = 0
    for key in sorted(before):
        if key not in after:
            print("%-70s missing after" % key)
            continue
        with open(before[key], "rb") as f, open(after[key], "rb") as g:
            if f.read() == g.read():
                same += 1
                continue
        changed += 1
        old, new = printed(before[key]), printed(after[key])
        if len(old) != len(new):
            print("%-70s %d values before, %d after" % (key, len(old), len(new)))
            continue
        idx = moved(old, new)
        farther = "-"
        if idx and a.reference:
            model = before[key][: -len(".sds")] + ".slb"
            tight = tighter_run(a.reference, model, os.path.join(a.after, "tight", os.path.dirname(key)), a.tighter,
                                a.cap)
            ref = printed(tight) if tight else []
            if not tight:
                farther = "none: the tighter run did not settle"
            elif len(ref) != len(old):
                farther = "none: the tighter run printed other values"
            else:
                farther = str(sum(abs(new[i][0] - ref[i][0]) > abs(old[i][0] - ref[i][0]) + 1.0001 * old[i][1]
                                  for i in idx))
        print("%-70s moved %6d of %6d  farther from the reference %s" % (key, len(idx), len(old), farther))
    print("runs byte-identical %d, different %d" % (same, changed))


if __name__ == "__main__":
    sys.exit(main())
