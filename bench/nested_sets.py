#!/usr/bin/env python3
"""Time of the model check against the depth of nested node sets.

    bench/nested_sets.py BIN_DIR [DEPTH ...]

Builds, for each depth (default 1000 and 5000), a model of a 7 x 5 mesh of
4-node elements whose loaded node set names the first of a chain of DEPTH
node sets, each holding the next and the last holding the corner nodes, and
times brennix-run on it (check, save, solver input and analysis). A second
run of the same mesh without the chain gives the time of the rest. The
check should grow with the total size of the sets, not with a power of the
depth.
"""
import os
import subprocess
import sys
import tempfile
import time


def model(depth):
    nodes, elements = [], []
    for r in range(6):
        for c in range(8):
            nodes.append("*\t%d\t0\t%g\t%g" % (101 + r * 8 + c, 0.9 * c, -0.9 * r))
    for r in range(5):
        for c in range(7):
            a = 101 + r * 8 + c
            elements.append("*\t%d\t1\t%d\t%d\t%d\t%d" % (11 + r * 7 + c, a, a + 1, a + 9, a + 8))
    sets = ["*\tALL", "END_ALL", "*\tCORNERS", "*\t101,108,141,148\t0\t1", "END_CORNERS"]
    sets += ["*\tHEAVY", "*\t%s\t0\t1" % ("E1" if depth else "CORNERS"), "*\t110\t112\t1", "END_HEAVY"]
    for i in range(1, depth + 1):
        inner = "E%d" % (i + 1) if i < depth else "CORNERS"
        sets += ["*\tE%d" % i, "*\t%s\t0\t1" % inner, "END_E%d" % i]
    return "\n".join(
        ["V4.1", "TITLE", "nested sets %d" % depth, "NODE_DATA"] + nodes + ["END_NODE_DATA", "MATERIAL_DATA",
         "*\tALL\t0\t3e+07\t2e+08\t0.2\t0.45", "END_MATERIAL_DATA", "ELEMENT_DATA", "\tLINEAR4\tNORMAL_INTEGRATION"] +
        elements + ["END_ELEMENT_DATA", "NODAL_CONSTRAINT_DATA", "*\tALL\t 0  1  1  1  0  0 \t0\t0\t0\t0\t0\t0",
                    "END_NODAL_CONSTRAINT_DATA", "NODAL_LOAD_DATA", "*\tHEAVY\t 1  0  0  0  0  0 \t-100\t0\t0\t0\t0\t0",
                    "END_NODAL_LOAD_DATA", "DISTRIBUTED_STIFFNESS_DATA",
                    "*\tALL\t 1  0  0  0  0  0 \t20000\t0\t0\t0\t0\t0", "END_DISTRIBUTED_STIFFNESS_DATA",
                    "NODESET_DATA"] + sets + ["END_NODESET_DATA", "END_DATA", ""])


def timed(run, depth):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "m.slb")
        with open(path, "w") as f:
            f.write(model(depth))
        start = time.monotonic()
        p = subprocess.run([run, path], cwd=work, capture_output=True, text=True)
        return time.monotonic() - start, p.returncode, p.stdout.strip().splitlines()[-1:]


def main():
    run = os.path.join(os.path.abspath(sys.argv[1]), "brennix-run")
    depths = [int(d) for d in sys.argv[2:]] or [1000, 5000]
    base, _, _ = timed(run, 0)
    print("no chain: %.2f s" % base)
    for depth in depths:
        seconds, code, last = timed(run, depth)
        print("chain of %d node sets: %.2f s (exit %d, %s)" % (depth, seconds, code, " ".join(last)))


if __name__ == "__main__":
    main()
