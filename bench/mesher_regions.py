#!/usr/bin/env python3
"""Seeded campaign of multi-region inputs through tessaro-run, in both modes.

Layouts: grids of rectangles sharing declared seams (some seam faces divided
unequally), two slabs a gap apart with no side declared shared, a square
with a closed or open slit, a rectangle beside two stacked ones (a
T-junction) and a needle triangle on a rectangle. With --curved instead: a
slab whose top is an arc, over a rectangle now and then, and rows of
rectangles with a graded side. Each input is scaled by 10^U(-3, 4), shifted
and, but for slits and elliptic arcs, sometimes rotated.

Every mesh is judged here, sharing no code with the mesher: elements
convex with corners below 180 degrees, the element areas adding up to the
input's (slits and needles aside), a node on every input vertex, and the
largest side ratio (longest over shortest side) of each element. A ratio
above 10 counts as forced up to three times the ratio the input's own segments
force near the element: of the segments the input's side counts make
(straight or on their arc, evenly or graded, as the input places them),
those within two of the element's longest sides of its centre or within
their own length of it, the longest
over the shortest, or the longest over the least distance from an end of
one to another that does not end there (a strip or a tip that narrow).

A refusal is followed once where its last "Error:" line says what to give:
"give [region R] side S N segments" (and lists of such), "give both N
segments" (the two faces the line names) and "give every side an even
number" (one more segment on each odd side of the named region); the
refusal counts as followable and the next run tells whether it meshes.

    mesher_regions.py COUNT SEED [TOOL] [--curved]      (TOOL: build/bin/tessaro-run)
"""
import math
import os
import random
import re
import subprocess
import sys
import tempfile


def polygon_area(pts):
    return 0.5 * sum(pts[k][0] * pts[(k + 1) % len(pts)][1] - pts[(k + 1) % len(pts)][0] * pts[k][1]
                     for k in range(len(pts)))


class Arc:
    """An elliptic arc entity: centre, radii, start and sweep in degrees and
    its count of numbered points."""

    def __init__(self, cx, cy, rx, ry, start, sweep, n):
        self.cx, self.cy, self.rx, self.ry, self.start, self.sweep, self.n = cx, cy, rx, ry, start, sweep, n

    def at(self, q):
        """The point at q (point number less 1, as a real)."""
        t = math.radians(self.start) + q * math.radians(self.sweep) / (self.n - 1)
        return (self.cx + self.rx * math.cos(t), self.cy + self.ry * math.sin(t))


class Geo:
    def __init__(self):
        self.points = []   # (x, y), entity 1
        self.arcs = []     # entities 2, 3, ...
        # list of [ [p1, p2, count, code(, Shape)], ... ] counter-clockwise; p1 and p2 are points of
        # entity 1, the side's ends; a Shape lays it on an arc or grades it
        self.regions = []
        self.area = None
        self.quad = True
        self.laidOnto = 0
        self.sharp = []  # (point number, degrees): corners of the outline too sharp for wide elements

    def point(self, x, y):
        for k, (u, v) in enumerate(self.points):
            if u == x and v == y:
                return k + 1
        self.points.append((x, y))
        return len(self.points)

    def text(self):
        out = ["* TITLE", "campaign", "* OUTPUT FORMAT ", "1",
               "* NUMBER OF BASIC GEOMETRIC ENTITIES TO BE DEFINED ", "%d" % (1 + len(self.arcs)),
               "* ENTITY #, LIB. CODE #, # OF POINTS", "1 11 %d" % len(self.points)]
        out += ["%d %.17g %.17g" % (k + 1, x, y) for k, (x, y) in enumerate(self.points)]
        for k, a in enumerate(self.arcs):
            out += ["* ENTITY #, LIB. CODE #, # OF POINTS", "%d 31 %d" % (k + 2, a.n),
                    "%.17g %.17g %.17g %.17g %.17g %.17g" % (a.cx, a.cy, a.rx, a.ry, a.start, a.sweep)]
        out += ["* NO. OF GLOBAL GCOS TO BE DEFINED", "0", "* NO. OF PREDEFINED PROF.", "0",
                "* NO. OF STRUCTUTE ELEMENTS", "0",
                "* No. OF REGIONS, No. OF SMOOTH. CYCLES, INTERFACE FLAG,   ELEMENT SHAPE",
                "%d 0 34 %d" % (len(self.regions), 1 if self.quad else 0)]
        for r, sides in enumerate(self.regions):
            out += ["*   REGION #, MAX DOF,    INI. SOL.", "%d 6 1.0 3.0 0.0 6.2857143 0.0 0.0" % (r + 1),
                    "*   INILEVL, ITRANS , GRID VEL., PERIODICITY, ELEM._GROUP, Obj. index",
                    "0 -10 0.0 0.0 0.0 2 %d" % (101 + r),
                    "*   SCHEME LIB. CODE #, # OF SIDE, NSM, IMAX, JMAX",
                    "%d %d 0 100 100" % (-31 if self.quad else -21, len(sides))]
            for s, side in enumerate(sides):
                p1, p2, n, code = side[:4]
                shape = side[4] if len(side) > 4 else Shape()
                ends = "%d %d %d %d" % ((shape.arc, shape.q1, shape.arc, shape.q2) if shape.arc else (1, p1, 1, p2))
                out += ["*      SIDE #, # OF SEG., LIST OF NEIBOR, INILEV FOR EACH SEG.", "%d 1 %d 0" % (s + 1, code),
                        "*       SEG. #, LIM(1:2), CPAR,  WN, IDGEOM(1:2), # COM. OPER.",
                        "1 1 %d %.17g %.17g %s 0" % (1 + n, shape.cpar, shape.wn, ends)]
        return "\n".join(out) + "\n"


class Shape:
    """How a side runs between its ends: on points q1 to q2 of arc entity
    `arc` (0: straight), graded by CPAR and WN."""

    def __init__(self, arc=0, q1=0, q2=0, cpar=0.0, wn=1.0):
        self.arc, self.q1, self.q2, self.cpar, self.wn = arc, q1, q2, cpar, wn


def transform(g, rng, rotate):
    s = 10 ** rng.uniform(-3, 4)
    # Arcs turn with the rest only where they are circles.
    turnable = all(a.rx == a.ry for a in g.arcs)
    a = rng.uniform(0, 2 * math.pi) if rotate and turnable and rng.random() < 0.4 else 0.0
    dx, dy = rng.uniform(-5, 5) * s, rng.uniform(-5, 5) * s
    c, n = math.cos(a), math.sin(a)
    g.points = [(s * (c * x - n * y) + dx, s * (n * x + c * y) + dy) for x, y in g.points]
    for arc in g.arcs:
        arc.cx, arc.cy = s * (c * arc.cx - n * arc.cy) + dx, s * (n * arc.cx + c * arc.cy) + dy
        arc.rx, arc.ry, arc.start = s * arc.rx, s * arc.ry, arc.start + math.degrees(a)
    # The arcs' end points as the mesher reads them.
    for sides in g.regions:
        for side in sides:
            if len(side) > 4 and side[4].arc:
                arc = g.arcs[side[4].arc - 2]
                g.points[side[0] - 1] = arc.at(side[4].q1 - 1)
                g.points[side[1] - 1] = arc.at(side[4].q2 - 1)
    if g.area is not None:
        g.area *= s * s
    return s


def evened(g, rng):
    """In quadrilateral mode an outer side takes one more segment where a
    region's total is odd (most of the time)."""
    if not g.quad:
        return
    for sides in g.regions:
        if sum(s[2] for s in sides) % 2 and rng.random() < 0.9:
            outer = [s for s in sides if s[3] < 0]
            if outer:
                rng.choice(outer)[2] += 1


def count_for(length, spacing):
    return max(1, round(length / spacing))


def grid(rng, g):
    nx, ny = rng.randint(1, 4), rng.randint(1, 4)
    xs = [0.0]
    for _ in range(nx):
        xs.append(xs[-1] + rng.uniform(0.5, 2.0))
    ys = [0.0]
    for _ in range(ny):
        ys.append(ys[-1] + rng.uniform(0.5, 2.0))
    h = rng.uniform(0.08, 0.4)
    cx = [count_for(xs[i + 1] - xs[i], h) for i in range(nx)]
    cy = [count_for(ys[j + 1] - ys[j], h) for j in range(ny)]
    for j in range(ny):
        for i in range(nx):
            p = [g.point(xs[i], ys[j]), g.point(xs[i + 1], ys[j]), g.point(xs[i + 1], ys[j + 1]),
                 g.point(xs[i], ys[j + 1])]
            g.regions.append([[p[0], p[1], cx[i], 2 if j > 0 else -2], [p[1], p[2], cy[j], 2 if i < nx - 1 else -2],
                              [p[2], p[3], cx[i], 2 if j < ny - 1 else -2], [p[3], p[0], cy[j], 2 if i > 0 else -2]])
    g.area = (xs[-1]) * (ys[-1])
    evened(g, rng)
    if len(g.regions) > 1 and rng.random() < 0.3:
        shared = [(r, s) for r, sides in enumerate(g.regions) for s, side in enumerate(sides) if side[3] > 0]
        r, s = rng.choice(shared)
        g.regions[r][s][2] = max(1, g.regions[r][s][2] + rng.choice([-2, -1, 1, 2, 3]))
    return "grid"


def gap(rng, g):
    w1, w2, hgt = rng.uniform(0.5, 2), rng.uniform(0.5, 2), rng.uniform(0.5, 2)
    d = 10 ** rng.uniform(-9, -2) * (w1 + w2)
    off = rng.choice([0.0, rng.uniform(-0.3, 0.3) * hgt])
    h = rng.uniform(0.08, 0.4)
    a = [g.point(0, 0), g.point(w1, 0), g.point(w1, hgt), g.point(0, hgt)]
    b = [g.point(w1 + d, off), g.point(w1 + d + w2, off), g.point(w1 + d + w2, off + hgt), g.point(w1 + d, off + hgt)]
    for p, w in ((a, w1), (b, w2)):
        g.regions.append([[p[0], p[1], count_for(w, h), -2], [p[1], p[2], count_for(hgt, h * rng.uniform(0.6, 1.6)), -2],
                          [p[2], p[3], count_for(w, h), -2], [p[3], p[0], count_for(hgt, h * rng.uniform(0.6, 1.6)), -2]])
    g.area = (w1 + w2) * hgt
    evened(g, rng)
    return "gap"


def slit(rng, g):
    closed = rng.random() < 0.6
    mouth = 10 ** rng.uniform(-4, -2) * 10
    tip = rng.uniform(3, 7)
    n = rng.randint(3, 10)
    pts = [(0, 0), (10, 0), (10, 10), (0, 10), (0, 5 + mouth), (tip, 5), (0, 5 - mouth)]
    ids = [g.point(x, y) for x, y in pts]
    faces = (n, n if rng.random() < 0.7 else max(1, n + rng.choice([-2, -1, 1, 2])))
    codes = [-2, -2, -2, -2, -8 if closed else -6, -9 if closed else -7, -2]
    counts = [rng.randint(4, 12) for _ in range(4)] + [faces[0], faces[1], rng.randint(2, 6)]
    g.regions.append([[ids[k], ids[(k + 1) % 7], counts[k], codes[k]] for k in range(7)])
    g.area = None
    g.laidOnto = ids[6]  # the second face's mouth point lies on the first's
    evened(g, rng)
    return "closedslit" if closed else "openslit"


def tjunc(rng, g):
    w1, w2, h1, h2 = (rng.uniform(0.5, 2) for _ in range(4))
    h = rng.uniform(0.08, 0.4)
    a = [g.point(0, 0), g.point(w1, 0), g.point(w1, h1), g.point(w1, h1 + h2), g.point(0, h1 + h2)]
    b = [g.point(w1, 0), g.point(w1 + w2, 0), g.point(w1 + w2, h1), g.point(w1, h1)]
    c = [g.point(w1, h1), g.point(w1 + w2, h1), g.point(w1 + w2, h1 + h2), g.point(w1, h1 + h2)]
    n1, n2, nw1, nw2 = count_for(h1, h), count_for(h2, h), count_for(w1, h), count_for(w2, h)
    g.regions.append([[a[0], a[1], nw1, -2], [a[1], a[2], n1, 2], [a[2], a[3], n2, 2], [a[3], a[4], nw1, -2],
                      [a[4], a[0], n1 + n2, -2]])
    g.regions.append([[b[0], b[1], nw2, -2], [b[1], b[2], n1, -2], [b[2], b[3], nw2, 2], [b[3], b[0], n1, 2]])
    g.regions.append([[c[0], c[1], nw2, 2], [c[1], c[2], n2, -2], [c[2], c[3], nw2, -2], [c[3], c[0], n2, 2]])
    g.area = (w1 + w2) * (h1 + h2)
    evened(g, rng)
    return "tjunc"


def needle(rng, g):
    angle = 10 ** rng.uniform(math.log10(0.5), math.log10(40))
    base = 1.0
    height = 0.5 * base / math.tan(math.radians(angle) / 2)
    h = rng.uniform(0.05, 0.3)
    p = [g.point(0, -1), g.point(base, -1), g.point(base, 0), g.point(0.5 * base, height), g.point(0, 0)]
    side = math.hypot(0.5 * base, height)
    nb, ns, nr = count_for(base, h), min(400, count_for(side, h)), count_for(1.0, h)
    g.regions.append([[p[0], p[1], nb, -2], [p[1], p[2], nr, -2], [p[2], p[4], nb, 2], [p[4], p[0], nr, -2]])
    g.regions.append([[p[4], p[2], nb, 2], [p[2], p[3], ns, -2], [p[3], p[4], ns, -2]])
    g.area = base * 1.0 + 0.5 * base * height
    g.sharp = [(p[3], angle)]
    evened(g, rng)
    return "needle"


def arc_slab(rng, g):
    """A slab whose top is an arc (of a circle or an ellipse), bulging out
    or in, over a rectangle (sometimes) with which it shares its bottom;
    the arc counted from as fine as the sides to ten times as coarse, or
    up to six times as fine, and graded a third of the time."""
    w, h = rng.uniform(1, 4), rng.uniform(0.5, 2)
    out = rng.random() < 0.6
    sweep = rng.uniform(15, 170 if out else 120)
    radius = 0.5 * w / math.sin(math.radians(sweep) / 2)
    stretch = rng.uniform(0.5, 1.5) if rng.random() < 0.3 else 1.0
    half = math.cos(math.radians(sweep) / 2)
    if not out:
        h = max(h, radius * stretch * (1 - half) / 0.7)
    sign = 1 if out else -1
    arc = Arc(0.5 * w, h - sign * radius * stretch * half, radius, radius * stretch, sign * (90 - sweep / 2),
              sign * sweep, rng.randint(3, 9))
    g.arcs.append(arc)
    spacing = rng.uniform(0.06, 0.3)
    arc_length = radius * math.radians(sweep) * (1 + stretch) / 2
    coarse = rng.choice([1.0, 1.0, rng.uniform(1, 10), 1 / rng.uniform(1, 6)])
    p = [g.point(0, 0), g.point(w, 0), g.point(*arc.at(0)), g.point(*arc.at(arc.n - 1))]
    below = rng.random() < 0.4
    nw, nh = count_for(w, spacing), count_for(h, spacing * rng.uniform(0.7, 1.5))
    g.regions.append([[p[0], p[1], nw, 2 if below else -2], [p[1], p[2], nh, -2],
                      [p[2], p[3], max(1, round(arc_length / (spacing * coarse))), -2,
                       Shape(2, 1, arc.n, rng.choice([0.0, 0.0, rng.uniform(-0.3, 0.3)]), rng.choice([1, 2]))],
                      [p[3], p[0], nh, -2]])
    if below:
        d = rng.uniform(0.3, 1.5)
        q = [g.point(0, -d), g.point(w, -d)]
        nd = count_for(d, spacing)
        g.regions.append([[q[0], q[1], nw, -2], [q[1], p[1], nd, -2], [p[1], p[0], nw, 2], [p[0], q[0], nd, -2]])
    g.area = None
    evened(g, rng)
    return "arcslab"


def graded_side(rng, g):
    """One to three rectangles in a row, sharing seams, one outer side of
    each graded by CPAR (|CPAR| < 1/pi keeps its nodes in order) and a
    whole WN of 1 or 2."""
    n = rng.randint(1, 3)
    xs = [0.0]
    for _ in range(n):
        xs.append(xs[-1] + rng.uniform(0.5, 3))
    h = rng.uniform(0.5, 2.5)
    spacing = rng.uniform(0.06, 0.3)
    ny = count_for(h, spacing)
    for i in range(n):
        p = [g.point(xs[i], 0), g.point(xs[i + 1], 0), g.point(xs[i + 1], h), g.point(xs[i], h)]
        nx = count_for(xs[i + 1] - xs[i], spacing)
        sides = [[p[0], p[1], nx, -2], [p[1], p[2], ny, 2 if i < n - 1 else -2], [p[2], p[3], nx, -2],
                 [p[3], p[0], ny, 2 if i > 0 else -2]]
        outer = [s for s in sides if s[3] < 0]
        side = rng.choice(outer)
        side[2] = max(2, round(side[2] * rng.uniform(0.5, 2)))
        side.append(Shape(0, 0, 0, rng.choice([-1, 1]) * rng.uniform(0.05, 0.31), rng.choice([1, 2])))
        g.regions.append(sides)
    g.area = xs[-1] * h
    evened(g, rng)
    return "gradedside"


LAYOUTS = [grid, grid, gap, slit, tjunc, needle]
CURVED = [arc_slab, graded_side]


def read_fem(path):
    with open(path) as f:
        words = f.read().split("\n")
    nn, ne = map(int, words[0].split()[:2])
    xy = {}
    for line in words[1:1 + nn]:
        a = line.split()
        xy[int(a[0])] = (float(a[1]), float(a[2]))
    elements = []
    for line in words[1 + nn:1 + nn + ne]:
        a = list(map(int, line.split()))
        elements.append([k for k in a[4:8] if k > 0])
    return xy, elements


def graded(n, shape):
    """The input's parameter of the n + 1 ends of a side's n pieces:
    t + CPAR / WN sin(pi WN t)."""
    return [k / n + shape.cpar / shape.wn * math.sin(math.pi * shape.wn * k / n) for k in range(n + 1)]


def input_segments(g):
    """The pieces the input's side counts divide its sides into, straight
    or on their arc, evenly or graded: (a, b)."""
    pieces = []
    for sides in g.regions:
        for side in sides:
            p1, p2, n = side[:3]
            shape = side[4] if len(side) > 4 else Shape()
            if shape.arc:
                arc = g.arcs[shape.arc - 2]
                ends = [arc.at(shape.q1 - 1 + t * (shape.q2 - shape.q1)) for t in graded(n, shape)]
            else:
                a, b = g.points[p1 - 1], g.points[p2 - 1]
                ends = [(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t) for t in graded(n, shape)]
            pieces += list(zip(ends, ends[1:]))
    return pieces


def to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else min(1.0, max(0.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.dist(p, (a[0] + t * dx, a[1] + t * dy))


def forced_ratio(pieces, corners, longest):
    """The side ratio the input's own segments force near an element."""
    centre = (sum(x for x, _ in corners) / len(corners), sum(y for _, y in corners) / len(corners))
    near = [s for s in pieces if to_segment(centre, *s) <= max(2 * longest, math.dist(*s))]
    if not near:
        return 1.0
    lengths = [math.dist(a, b) for a, b in near]
    width = min((to_segment(p, *t) for s in near for p in s for t in near
                 if math.dist(p, t[0]) > 1e-9 * longest and math.dist(p, t[1]) > 1e-9 * longest
                 and to_segment(p, *t) > 1e-9 * longest), default=None)
    graded = max(lengths) / min(lengths) if min(lengths) > 0 else 1.0
    return max(1.0, graded, max(lengths) / width if width else 1.0)


def judge(g, xy, elements):
    """Problems of the mesh, the largest unforced side ratio and the largest ratio."""
    problems = []
    area = 0.0
    edge_use = {}
    for el in elements:
        n = len(el)
        for k in range(n):
            a, b = el[k], el[(k + 1) % n]
            edge_use[(min(a, b), max(a, b))] = edge_use.get((min(a, b), max(a, b)), 0) + 1
    boundary = set()
    for (a, b), uses in edge_use.items():
        if uses == 1:
            boundary.update((a, b))
        if uses > 2:
            problems.append("edge on three elements")
    worst_free = worst = 0.0
    pieces = None
    for el in elements:
        n = len(el)
        if len(set(el)) != n:
            problems.append("repeated node")
            continue
        p = [xy[k] for k in el]
        area += polygon_area(p)
        for k in range(n):
            a, b, c = p[k - 1], p[k], p[(k + 1) % n]
            cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
            if not cross > 0:
                problems.append("corner of 180 degrees or more")
        lengths = [math.dist(p[k], p[(k + 1) % n]) for k in range(n)]
        ratio = max(lengths) / min(lengths) if min(lengths) > 0 else float("inf")
        worst = max(worst, ratio)
        if ratio > 10:
            if pieces is None:
                pieces = input_segments(g)
            if ratio > 3 * forced_ratio(pieces, p, max(lengths)):
                worst_free = max(worst_free, ratio)
    if g.area is not None and abs(area - g.area) > 1e-6 * g.area:
        problems.append("area %.9g instead of %.9g" % (area, g.area))
    size = max(max(abs(x), abs(y)) for x, y in g.points) + max(
        max(x for x, _ in g.points) - min(x for x, _ in g.points), 1e-300)
    tol = 2e-7 * size
    nodes = list(xy.values())
    for k, (vx, vy) in enumerate(g.points):
        if k + 1 == g.laidOnto:
            continue
        if min(math.hypot(vx - x, vy - y) for x, y in nodes) > tol:
            problems.append("no node at input vertex (%.6g, %.6g)" % (vx, vy))
            break
    return sorted(set(problems)), worst_free, worst


def run(tool, g, folder):
    path = os.path.join(folder, "temp.i")
    with open(path, "w") as f:
        f.write(g.text())
    for ext in (".fem", ".msh"):
        if os.path.exists(path[:-2] + ext):
            os.remove(path[:-2] + ext)
    r = subprocess.run([tool, path], capture_output=True, text=True, timeout=600)
    log = open(path[:-2] + ".msh").read() if os.path.exists(path[:-2] + ".msh") else ""
    errors = [l for l in log.splitlines() if l.startswith("Error")]
    return r.stdout.strip() == "0", errors, path[:-2] + ".fem"


CLAUSE = re.compile(r"(?:region (\d+) )?side (\d+) (\d+) segments")


def follow(g, line):
    """The input with the remedy applied, or None where the line gives none."""
    m = re.match(r"Error: region (\d+)", line)
    named = int(m.group(1)) if m else None
    tail = line.split("; ", 1)[1] if "; " in line else ""
    changed = False
    if "give every side an even number" in tail and named:
        for side in g.regions[named - 1]:
            if side[2] % 2:
                side[2] += 1
                changed = True
        return g if changed else None
    both = re.search(r"side (\d+) and side (\d+), .*give both (\d+) segments", line)
    if both and named:
        for s in (int(both.group(1)), int(both.group(2))):
            g.regions[named - 1][s - 1][2] = int(both.group(3))
        changed = True
        tail = tail.split("give both", 1)[1]
    # "region R side S and region Q side T N segments": both take N.
    for pair in re.finditer(r"region (\d+) side (\d+) and region (\d+) side (\d+) (\d+) segments", tail):
        for r, s in ((pair.group(1), pair.group(2)), (pair.group(3), pair.group(4))):
            g.regions[int(r) - 1][int(s) - 1][2] = int(pair.group(5))
        changed = True
    tail = re.sub(r"region (\d+) side (\d+) and region (\d+) side (\d+) (\d+) segments", "", tail)
    if " or " in tail:
        tail = tail.split(" or ")[0]
    # A clause without a region belongs to the last region named before it.
    current = named
    for c in CLAUSE.finditer(tail):
        if c.group(1):
            current = int(c.group(1))
        if current is None:
            continue
        g.regions[current - 1][int(c.group(2)) - 1][2] = int(c.group(3))
        changed = True
    return g if changed else None


def main():
    args = [a for a in sys.argv[1:] if a != "--curved"]
    layouts = CURVED if "--curved" in sys.argv else LAYOUTS
    count = int(args[0]) if args else 200
    seed = int(args[1]) if len(args) > 1 else 1
    tool = args[2] if len(args) > 2 else "build/bin/tessaro-run"
    tool = os.path.abspath(tool)
    tally = {m: dict(meshed=0, broken=0, refused=0, followable=0, remedied=0, unforced=0) for m in ("Q", "Tr")}
    worst_unforced = 0.0
    with tempfile.TemporaryDirectory() as folder:
        for k in range(count):
            rng = random.Random(seed * 100003 + k)
            g = Geo()
            g.quad = rng.random() < 0.5
            layout = rng.choice(layouts)(rng, g)
            transform(g, rng, layout not in ("closedslit", "openslit"))
            mode = "Q" if g.quad else "Tr"
            t = tally[mode]
            ok, errors, fem = run(tool, g, folder)
            label = "%d %s %s" % (seed * 100003 + k, mode, layout)
            if not ok:
                t["refused"] += 1
                last = errors[-1] if errors else ""
                applied = follow(g, last) if last else None
                if applied is None:
                    print("%s: refused, no remedy: %s" % (label, last[:160]))
                    continue
                t["followable"] += 1
                ok, errors, fem = run(tool, applied, folder)
                if not ok:
                    print("%s: remedy did not mesh: %s -> %s" % (label, last[:160], (errors[-1] if errors else "")[:160]))
                    continue
                t["remedied"] += 1
            t["meshed"] += 1
            xy, elements = read_fem(fem)
            problems, unforced, _ = judge(g, xy, elements)
            if problems:
                t["broken"] += 1
                print("%s: broken: %s" % (label, "; ".join(problems)))
            if unforced > 10:
                t["unforced"] += 1
                worst_unforced = max(worst_unforced, unforced)
                print("%s: side ratio %.1f" % (label, unforced))
    for mode, t in tally.items():
        share = 100.0 * t["remedied"] / t["followable"] if t["followable"] else 100.0
        print("%s: meshed %d (after a remedy %d), broken %d, refused %d, followable %d, meshed after one round "
              "%.1f %%, meshes with an unforced side ratio above 10: %d" %
              (mode, t["meshed"], t["remedied"], t["broken"], t["refused"], t["followable"], share, t["unforced"]))
    print("largest unforced side ratio %.1f" % worst_unforced)


if __name__ == "__main__":
    main()
