#!/usr/bin/env python3
"""One-change fuzzing of model files for silent misreadings.

    tools/fuzz-one-change.py BIN_DIR SEED.slb... [--per-seed N] [--seed S]
                             [--work DIR] [--jobs J] [--timeout SECONDS]

Each mutant changes one thing of a seed model (one number, one spelling, one
separator, one set member, one line deleted, doubled or swapped, one
keyword, one count, one soil or time-stepping value, or an equivalent load
added) and runs through brennix-run in a folder of its own. Its step and
cut results are compared with those of the unchanged seed, and each mutant
is counted as refused (by the reader, the model check or the solver),
neutral (the seed's results), changed, or a fault (a crash, a hang or a
sanitizer report).

A silent misreading is a mutant whose change should leave the results as
they were or be refused (a respelling, white space, a tab made a blank, a
set member written otherwise or given twice, a final after a list) but
that changes them without an error or a new warning in the message file;
or an equivalent load that runs without a word and leaves the seed's
results (its load lost). They are kept in WORK/silent with the reason.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NUMBER = re.compile(r"(?<![\w.])-?\d+(\.\d+)?([eE][-+]?\d+)?(?![\w.])")
KEYWORD = re.compile(r"^[A-Z][A-Z0-9_]+$")

# Operators whose change must be refused or leave the results unchanged.
EXPECT_SAME = {"respell", "ws", "sep", "setspell", "setdup", "memberdup", "setfinal"}


def spots(lines, pattern=NUMBER, where=lambda i, line: True):
    return [(i, m) for i, line in enumerate(lines) if where(i, line) for m in pattern.finditer(line)]


def replace(lines, i, m, new):
    lines[i] = lines[i][:m.start()] + new + lines[i][m.end():]


def blocks(lines):
    """Line index -> the block keyword it lies in."""
    inside, out = "", {}
    for i, line in enumerate(lines):
        word = line.strip()
        if KEYWORD.match(word) and not word.startswith("END_"):
            inside = word  # blocks without an end word (TITLE) end at the next keyword
        elif inside and word == "END_" + inside:
            inside = ""
        out[i] = inside
    return out


def member_rows(lines):
    """Indices of set member rows (inside a set block, a '*' row with more than a name)."""
    b = blocks(lines)
    return [i for i, line in enumerate(lines)
            if b.get(i, "").endswith("SET_DATA") and line.startswith("*") and len(line.split("\t")) >= 3]


def set_names(lines):
    b = blocks(lines)
    return [line.split("\t")[1] for i, line in enumerate(lines)
            if b.get(i, "").endswith("SET_DATA") and line.startswith("*") and len(line.split("\t")) == 2]


def mutate(text, rng):
    """One change of `text`; returns (operator, new text)."""
    lines = text.split("\n")
    ops = ["num", "num", "respell", "sign", "exp", "setspell", "setspell", "setdup", "memberdup", "setfinal", "sep",
           "count", "ws", "del", "dup", "swap", "kw", "soil", "time", "ring"]
    op = rng.choice(ops)
    b = blocks(lines)
    numeric = spots(lines, where=lambda i, line: b.get(i) and not KEYWORD.match(line.strip()))
    members = member_rows(lines)
    if op in ("num", "respell", "sign", "exp") and numeric:
        i, m = rng.choice(numeric)
        v = m.group(0)
        if op == "num":
            if "." in v or "e" in v.lower():
                new = repr(float(v) * rng.choice([0, 3, 0.25, 1e2, 1e4, 1e-4, 1.001, 0.999, 1e8, 1e-8]))
            else:
                new = str(int(v) + rng.choice([-3, -1, 1, 2, 7, 100]))
        elif op == "respell":
            new = rng.choice(["+" + v if not v.startswith("-") else v, v + ".0" if "." not in v and "e" not in v
                              else v, v + "e0", "%.17g" % float(v), "%e" % float(v), "0" + v if not v.startswith("-")
                              else v])
        elif op == "sign":
            new = v[1:] if v.startswith("-") else "-" + v
        else:
            new = rng.choice(["1e308", "1.8e308", "1e-320", "4.9e-324", "-1e308", v + "e400", v + "e-400", "1e19",
                              "9223372036854775808", "2147483648", "-2147483649", "4294967297"])
        replace(lines, i, m, new)
    elif op == "setspell" and members:
        i = rng.choice(members)
        f = lines[i].split("\t")
        first = f[1]
        names = set_names(lines)
        if first[:1].isdigit():
            f[1] = rng.choice(["0" + first, "+" + first, first + ".0", first + "e0", "%s,%s" % (first, first),
                               first + " ", " " + first, "%s,%s" % (first, first) if "," not in first else first + ",",
                               hex(int(first.split(",")[0]))])
        else:
            others = [n for n in names if n != first][:3]
            f[1] = rng.choice([first.lower(), first + "S", "%s,%s" % (first, first), "0" + first] + others)
            if f[1] in others:
                op = "setother"  # another existing set: the set holds what that one holds
        lines[i] = "\t".join(f)
    elif op == "setdup" and members:
        i = rng.choice(members)
        f = lines[i].split("\t")
        if f[1][:1].isdigit() and "," not in f[1]:
            f[1] = "%s,%s" % (f[1], f[1])  # a range turned into a list: its final and step are not read
        lines[i] = "\t".join(f)
    elif op == "memberdup" and members:
        i = rng.choice(members)
        lines.insert(i, lines[i])
    elif op == "setfinal" and members:
        i = rng.choice(members)
        f = lines[i].split("\t")
        if len(f) >= 4 and (not f[1][:1].isdigit() or "," in f[1]):
            f[rng.choice([2, 3])] = str(rng.choice([2, 5, 150, -1]))
        lines[i] = "\t".join(f)
    elif op == "sep":
        tabbed = [i for i, line in enumerate(lines) if "\t" in line and line.startswith("*")]
        if tabbed:
            i = rng.choice(tabbed)
            k = [m.start() for m in re.finditer("\t", lines[i])]
            at = rng.choice(k)
            lines[i] = lines[i][:at] + rng.choice([" ", "  ", "\t\t", ",", ";"]) + lines[i][at + 1:]
    elif op == "count":
        counts = [i for i, line in enumerate(lines) if re.fullmatch(r"-?\d+", line.strip()) and b.get(i)]
        if counts:
            i = rng.choice(counts)
            lines[i] = str(rng.choice([int(lines[i]) + d for d in (-1, 1, 2)] + [0, -1, 1000000, 2147483647]))
    elif op == "ws":
        i = rng.randrange(len(lines))
        lines[i] = rng.choice([lines[i] + " ", lines[i] + "\t", " " + lines[i], lines[i] + "\r",
                               lines[i] + "\u00a0", lines[i] + "\v"])
    elif op == "del":
        del lines[rng.randrange(len(lines))]
    elif op == "dup":
        i = rng.randrange(len(lines))
        lines.insert(i, lines[i])
    elif op == "swap":
        i = rng.randrange(len(lines) - 1)
        lines[i], lines[i + 1] = lines[i + 1], lines[i]
    elif op == "kw":
        kws = [i for i, line in enumerate(lines) if KEYWORD.match(line.strip())]
        i = rng.choice(kws)
        w = lines[i].strip()
        lines[i] = rng.choice([w.lower(), w[:-1], w + "S", w[:3] + " " + w[3:], lines[rng.choice(kws)]])
    elif op == "soil":
        for i, line in enumerate(lines):
            if line.startswith("SOIL_STIFFNESS_DATA"):
                f = lines[i + 1].split("\t")
                k = rng.randrange(len(f))
                f[k] = rng.choice(["0", "-1", "1e-320", "1e-300", "1e300", "1e-12", "3", "0.5", "-0.3", "1e9"])
                lines[i + 1] = "\t".join(f)
                break
        else:
            op = "soil-none"
    elif op == "time":
        for i, line in enumerate(lines):
            if line == "TIME_STEPPING_DATA":
                f = lines[i + 1].split("\t")
                k = rng.randrange(len(f))
                f[k] = rng.choice(["0", "-1", "-0.5", "1e-300", "2", "0.3", "1e308"])
                lines[i + 1] = "\t".join(f)
                break
        else:
            op = "time-none"
    elif op == "ring":
        ys, zs = [], []
        for i, line in enumerate(lines):
            if b.get(i) == "NODE_DATA" and line.startswith("*"):
                f = line.split("\t")
                ys.append(float(f[3]))
                zs.append(float(f[4]))
        if not ys:
            return "ring-none", text
        yc, zc = (min(ys) + max(ys)) / 2, (min(zs) + max(zs)) / 2
        r = min(max(ys) - min(ys), max(zs) - min(zs)) / 4
        n1 = rng.choice([1, 2, 2, 4, 6])
        radius = rng.choice([r, r, -r, 0])
        flag = rng.choice([0, 1, 1, 2, -1])
        n2, r2 = rng.choice([0, 4, 6]), rng.choice([r / 2, -r / 2, 0])
        loads = [rng.choice([0, 90]), 0, 0, 0, rng.choice([0, 0, 25]), rng.choice([0, 0, 25])]
        if not any(loads):
            loads[0] = 50
        block = ["EQUIV_CONCENTRATED_LOAD_DATA", "%d\t%g\t%g\t%d\t%g\t0\t%d" % (n1, radius, rng.choice([0, 90]), n2,
                                                                            r2, flag),
                 "\t".join("%g" % v for v in loads) + "\t0\t%g\t%g" % (yc, zc), "END_EQUIV_CONCENTRATED_LOAD_DATA"]
        at = next(i for i, line in enumerate(lines) if line == "END_DATA")
        lines[at:at] = block
    return op, "\n".join(lines)


def results(folder):
    out = b""
    for ext in (".sds", ".cut"):
        try:
            with open(os.path.join(folder, "m" + ext), "rb") as f:
                out += f.read()
        except OSError:
            pass
    return out


def check_lines(folder, kind):
    try:
        with open(os.path.join(folder, "m.sms"), errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    text = text.split("End of Model Check")[0]
    lines = text.split("\n")
    return [lines[i + 1].strip() for i, line in enumerate(lines) if line.strip() == kind + ":" and i + 1 < len(lines)]


def run(exe, text, folder, timeout, env):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "m.slb"), "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)
    try:
        p = subprocess.run([exe, "m.slb"], cwd=folder, env=env, capture_output=True, timeout=timeout)
        return p.returncode, (p.stdout + p.stderr).decode("latin-1")
    except subprocess.TimeoutExpired:
        return None, "timeout"


def judge(op, code, out, folder, seed_results, seed_warnings):
    if code is None:
        return "fault", "timeout"
    if code < 0 or code > 2 or re.search(r"Sanitizer|runtime error:", out):
        return "fault", "code %s" % code
    if code != 0:
        if check_lines(folder, "Error"):
            return "refused", "check"
        if "analysis reported" in out:
            return "refused", "solver"
        return "refused", "reader"
    new_warnings = [w for w in check_lines(folder, "Warning") if w not in seed_warnings]
    same = results(folder) == seed_results
    if op == "ring" and same and not new_warnings:
        return "silent", "the equivalent load left the results as they were"
    if same:
        return "neutral", ""
    if op in EXPECT_SAME and not new_warnings:
        return "silent", "changed results without a word"
    return "changed", "warned" if new_warnings else ""


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bin")
    ap.add_argument("seeds", nargs="+")
    ap.add_argument("--per-seed", type=int, default=200)
    ap.add_argument("--seed", type=int, default=8000000)
    ap.add_argument("--work", default="/tmp/brennix-one-change")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--timeout", type=int, default=180)
    a = ap.parse_args()
    exe = os.path.join(os.path.abspath(a.bin), "brennix-run")
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=1:halt_on_error=1"
    env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1"
    env["LSAN_OPTIONS"] = "suppressions=%s/scripts/lsan.supp:print_suppressions=0" % ROOT
    os.makedirs(a.work, exist_ok=True)
    table = collections.Counter()
    by_op = collections.Counter()
    silent = []

    def one(job):
        seed_path, index, seed_results, seed_warnings, text = job
        number = a.seed + 1000 * index
        name = os.path.splitext(os.path.basename(seed_path))[0]
        rows = []
        for k in range(a.per_seed):
            op, mutant = mutate(text, random.Random(number + k))
            folder = os.path.join(a.work, "%s-%d" % (name, number + k))
            code, out = run(exe, mutant, folder, a.timeout, env)
            verdict, why = judge(op, code, out, folder, seed_results, seed_warnings)
            rows.append((name, number + k, op, verdict, why))
            if verdict in ("silent", "fault"):
                keep = os.path.join(a.work, verdict, "%s-%d" % (name, number + k))
                shutil.rmtree(keep, ignore_errors=True)
                shutil.copytree(folder, keep)
            shutil.rmtree(folder, ignore_errors=True)
        return rows

    jobs = []
    for index, seed_path in enumerate(a.seeds):
        with open(seed_path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        folder = os.path.join(a.work, "seed-%d" % index)
        code, out = run(exe, text, folder, a.timeout, env)
        if code != 0:
            print("seed %s does not run: %s" % (seed_path, out[-300:]))
            return 2
        jobs.append((seed_path, index, results(folder), check_lines(folder, "Warning"), text))
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for rows in pool.map(one, jobs):
            for name, number, op, verdict, why in rows:
                table[(name, verdict)] += 1
                by_op[(op, verdict)] += 1
                if verdict in ("silent", "fault"):
                    silent.append("%s %d %s: %s %s" % (name, number, op, verdict, why))
    verdicts = ["refused", "neutral", "changed", "silent", "fault"]
    print("%-28s %s total" % ("seed", " ".join("%8s" % v for v in verdicts)))
    total = collections.Counter()
    for seed_path in a.seeds:
        name = os.path.splitext(os.path.basename(seed_path))[0]
        counts = [table[(name, v)] for v in verdicts]
        for v, c in zip(verdicts, counts):
            total[v] += c
        print("%-28s %s %5d" % (name, " ".join("%8d" % c for c in counts), sum(counts)))
    print("%-28s %s %5d" % ("all", " ".join("%8d" % total[v] for v in verdicts), sum(total.values())))
    print()
    for op in sorted({op for op, _ in by_op}):
        print("%-12s %s" % (op, " ".join("%8d" % by_op[(op, v)] for v in verdicts)))
    for line in silent:
        print(line)
    return 1 if silent else 0


if __name__ == "__main__":
    sys.exit(main())
