#!/usr/bin/env python3
"""Mutation testing of the game's rules.

Plants one one-line fault at a time in a copy of the tree (game/, enemy/,
fleet/ sources), rebuilds the copy, runs its tests and lists the faults that
no test notices. Mutants that do not compile are counted as invalid.

  tools/mutate.py --list [--files enemy/move.cpp,fleet/attack.cpp]
  tools/mutate.py --jobs 4 --report mutants.md
  tools/mutate.py --sample 400 --seed 1 --jobs 4 --report mutants.md
  tools/mutate.py --list --sample 400 --seed 1     the same sample, listed
  tools/mutate.py --only enemy/move.cpp:106:compare:0
  tools/mutate.py --ctest-args="-E soak_" ...
  tools/mutate.py --check-survivors           flag list entries that match nothing
  tools/mutate.py --files enemy/move.cpp --jobs 4 --write-survivors

A mutant id is file:line:operator:index (index counts the mutants of that
operator on that line), so the same source gives the same ids. The list of
known survivors (docs/mutation-survivors.txt, --survivors) names them by
content instead (file, operator, the original line and its change), so that
an edit above a line keeps its entry; every run says which survivors are new
and flags the entries that match no mutant any more, and --write-survivors
rewrites the list from the run. Operators:
  order      two adjacent statement lines swapped
  compare    < <= > >= == != moved to the boundary neighbour or negated
  constant   an integer literal +-1; a fraction (0.33) +-0.04, other floats +-1
  logic      && and || exchanged
  delete     a call or assignment statement line removed
  table      a number in a brace initialiser +-1
  pixel      a coordinate or colour argument of a drawing call or locate +-1
  colour     a text or graphics colour name (game/state.h) swapped for the
             colour numbered one below or above it

Each worker has its own copy under --workdir (default $TMPDIR/norza-mutants),
configured once with the default preset and rebuilt incrementally for each
mutant. The tests are `ctest -j --stop-on-failure` in the copy, in three stages
(the pinned games, the other tests, the random play) so that most mutants are
killed within a second; a mutant whose tests run past --timeout seconds counts
as killed (timeout).
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE_DIRS = ("game", "enemy", "fleet")
EXCLUDED = {"game/icon.cpp"}

# The suite in stages, as ctest arguments: the pinned games first (a second in
# all, and they catch most faults), then the unit tests, then the random play.
STAGES = (["-R", "^corpus_"], ["-E", "^(corpus_|soak_)"], ["-R", "^soak_"])

# Calls whose first argument is the window number, not a rule.
WINDOW_CALLS = {"captureImage", "clearScreen", "clearText", "drawBox", "drawLine", "drawShape", "fillBox",
                "locate", "plotPoint", "printText", "printUsing", "putImage", "readKey", "setColor"}
# Drawing calls and the arguments (by position) that are coordinates or colours.
PIXEL_ARGS = {"fillBox": (1, 2, 3, 4, 5), "drawBox": (1, 2, 3, 4, 5), "drawLine": (1, 2, 3, 4, 5),
              "plotPoint": (1, 2, 3), "putImage": (1, 2), "locate": (1, 2), "paintHex": (0, 1)}


def colour_names():
    """The colour enumerators of game/state.h, each with the names of the
    colours numbered one below and one above it in its own enum."""
    text = (ROOT / "game/state.h").read_text(encoding="utf-8")
    neighbours = {}
    for body in re.findall(r"enum (?:TextColor|GraphicsColor)\b[^{]*\{([^}]*)\}", text):
        values, first_name = {}, {}
        for name, value in re.findall(r"(\w+)\s*=\s*(\w+)", body):
            values[name] = int(value) if value.isdigit() else values[value]
            first_name.setdefault(values[name], name)
        for name, value in values.items():
            neighbours[name] = [first_name[v] for v in (value - 1, value + 1) if v in first_name]
    return neighbours


COLOURS = colour_names()
COLOUR = re.compile(r"\b(" + "|".join(sorted(COLOURS, key=len, reverse=True)) + r")\b") if COLOURS else None
KEYWORDS = {"return", "break", "continue", "case", "default", "if", "else", "for", "while", "do", "switch",
            "goto", "namespace", "using", "struct", "enum", "class", "template", "typedef"}


@dataclass
class Mutant:
    file: str
    line: int  # 1-based, the first line changed
    op: str
    index: int
    old: list  # the original lines from `line` on
    new: list  # what replaces them
    mid: str = ""

    def __post_init__(self):
        self.mid = f"{self.file}:{self.line}:{self.op}:{self.index}"


@dataclass
class Result:
    mutant: Mutant
    status: str  # killed, survived, invalid, timeout
    detail: str = ""
    seconds: float = 0.0


# ---- finding the mutants ------------------------------------------------------


def code_mask(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked out (same length, line breaks kept)."""
    out = list(text)
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
            continue
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            # keep the quotes so that a blanked literal still reads as one token
            for k in range(i + 1, min(j, n)):
                out[k] = " "
            i = j + 1
        else:
            i += 1
    return "".join(out)


def split_args(code, open_paren):
    """Top-level argument spans (start, end) of the call whose '(' is at
    open_paren in the line's code, or None if the call does not close on it."""
    depth, start, spans = 0, open_paren + 1, []
    for i in range(open_paren, len(code)):
        ch = code[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                spans.append((start, i))
                return spans
        elif ch == "," and depth == 1:
            spans.append((start, i))
            start = i + 1
    return None


def trimmed(code, span):
    s, e = span
    while s < e and code[s].isspace():
        s += 1
    while e > s and code[e - 1].isspace():
        e -= 1
    return s, e


def table_spans(masked):
    """Character ranges (absolute) inside brace initialisers of the file."""
    spans, stack = [], []  # stack of (position, is_initialiser)
    for i, ch in enumerate(masked):
        if ch == "{":
            j = i - 1
            while j >= 0 and masked[j].isspace():
                j -= 1
            prev = masked[j] if j >= 0 else ""
            outer_init = bool(stack) and stack[-1][1]
            is_init = prev == "=" or (outer_init and prev in ",{")
            stack.append((i, is_init))
        elif ch == "}" and stack:
            start, is_init = stack.pop()
            if is_init and not (stack and stack[-1][1]):
                spans.append((start, i))
    return spans


def is_statement(code):
    """A one-line call or assignment statement (no declaration, no control flow)."""
    s = code.strip()
    if not s.endswith(";") or s.count(";") != 1:
        return False
    first = re.match(r"[A-Za-z_]\w*", s)
    if first and first.group(0) in KEYWORDS:
        return False
    if re.match(r"(\+\+|--)[\w.\[\]]+;$", s) or re.match(r"[\w.\[\]]+(\+\+|--);$", s):
        return True
    # a declaration: a type, then a name, then '=', '{', '(', '[' or ';'
    if re.match(r"(const\s+|static\s+|constexpr\s+)*[\w:]+(<[^;]*>)?[\s&*]+\w+\s*[={(\[;]", s):
        return False
    if re.match(r"[\w.:\[\]()>\- ]+?\s*([-+*/%|&^]|<<|>>)?=(?!=)", s):
        return True
    return bool(re.match(r"[\w:.]+(\[[^\]]*\])?(\.|->)?[\w]*\(.*\);$", s))


def fraction_variants(lit):
    value = float(lit)
    if 0 < value < 1:
        decimals = max(2, len(lit.split(".")[1]))
        return [f"{value - 0.04:.{decimals}f}", f"{value + 0.04:.{decimals}f}"]
    decimals = len(lit.split(".")[1])
    return [f"{value - 1:.{decimals}f}", f"{value + 1:.{decimals}f}"]


COMPARE_VARIANTS = {"<": ["<=", ">="], "<=": ["<", ">"], ">": [">=", "<="], ">=": [">", "<"],
                    "==": ["!="], "!=": ["=="]}
NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\.\d+|\d+)(?![\w.])")


def file_mutants(rel, root=ROOT):
    text = (Path(root) / rel).read_text(encoding="utf-8")
    lines = text.split("\n")
    masked = code_mask(text)
    mlines = masked.split("\n")
    line_start = [0]
    for ln in lines:
        line_start.append(line_start[-1] + len(ln) + 1)
    tables = table_spans(masked)

    def in_table(lineno, col):
        pos = line_start[lineno] + col
        return any(s < pos < e for s, e in tables)

    found = []

    def add(lineno, op, old, new):
        index = sum(1 for m in found if m.line == lineno + 1 and m.op == op)
        found.append(Mutant(rel, lineno + 1, op, index, old, new))

    def replace(lineno, start, end, repl):
        ln = lines[lineno]
        return ln[:start] + repl + ln[end:]

    for no, (line, code) in enumerate(zip(lines, mlines)):
        if not code.strip():
            continue
        # coordinate and colour arguments of drawing calls; window arguments
        pixel_cols, skip_cols = [], set()
        for call in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", code):
            name = call.group(1)
            args = split_args(code, call.end() - 1)
            if args is None:
                continue
            if name in WINDOW_CALLS and args:
                s, e = trimmed(code, args[0])
                skip_cols.update(range(s, e))
            if name == "rnd" and len(args) == 1:
                s, e = trimmed(code, args[0])
                skip_cols.update(range(s, e))
            for k in PIXEL_ARGS.get(name, ()):
                if k < len(args):
                    s, e = trimmed(code, args[k])
                    if s < e:
                        pixel_cols.append((s, e))
                        skip_cols.update(range(s, e))
        for s, e in pixel_cols:
            arg = line[s:e]
            if COLOUR and COLOUR.fullmatch(arg):
                continue  # the colour operator swaps it
            if re.fullmatch(r"\d+", arg):
                variants = [str(int(arg) + 1), str(int(arg) - 1)]
            else:
                inner = f"({arg})" if "?" in arg else arg
                variants = [f"{inner} + 1", f"{inner} - 1"]
            for v in variants:
                add(no, "pixel", [line], [replace(no, s, e, v)])

        if COLOUR:
            for m in COLOUR.finditer(code):
                for v in COLOURS[m.group(1)]:
                    add(no, "colour", [line], [replace(no, m.start(), m.end(), v)])

        for m in re.finditer(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)", code):
            for v in COMPARE_VARIANTS[m.group(1)]:
                add(no, "compare", [line], [replace(no, m.start(), m.end(), v)])

        for m in re.finditer(r"&&|\|\|", code):
            v = "||" if m.group(0) == "&&" else "&&"
            add(no, "logic", [line], [replace(no, m.start(), m.end(), v)])

        for m in NUMBER.finditer(code):
            if m.start() in skip_cols:
                continue
            lit = m.group(1)
            op = "table" if in_table(no, m.start()) else "constant"
            if "." in lit:
                variants = fraction_variants(lit)
            else:
                variants = [str(int(lit) + 1), str(int(lit) - 1)] if int(lit) > 0 else ["1"]
            for v in variants:
                add(no, op, [line], [replace(no, m.start(), m.end(), v)])

        prev = next((mlines[k].strip() for k in range(no - 1, -1, -1) if mlines[k].strip()), "{")
        starts_statement = prev[-1] in ";{}:"
        if starts_statement and is_statement(code) and not in_table(no, len(code) - len(code.lstrip())):
            indent = line[: len(line) - len(line.lstrip())]
            add(no, "delete", [line], [indent])
            nxt = mlines[no + 1] if no + 1 < len(mlines) else ""
            same_indent = (len(nxt) - len(nxt.lstrip())) == len(indent)
            if same_indent and is_statement(nxt) and line.strip() != lines[no + 1].strip():
                add(no, "order", [line, lines[no + 1]], [lines[no + 1], line])
    return found


def rule_files():
    files = []
    for d in SOURCE_DIRS:
        for p in sorted((ROOT / d).glob("*.cpp")):
            rel = p.relative_to(ROOT).as_posix()
            if rel not in EXCLUDED:
                files.append(rel)
    return files


def stratified_sample(mutants, n, seed):
    """n mutants spread over the (file, operator) strata, each stratum in
    proportion to the square root of its size (so that one long table does
    not crowd out the rules) and at least one from each."""
    if n >= len(mutants):
        return list(mutants)
    rng = random.Random(seed)
    strata = {}
    for m in mutants:
        strata.setdefault((m.file, m.op), []).append(m)
    keys = sorted(strata)
    weight = {k: len(strata[k]) ** 0.5 for k in keys}
    total = sum(weight.values())
    share = {k: n * weight[k] / total for k in keys}
    quota = {k: min(len(strata[k]), max(1, int(share[k]))) for k in keys}
    while sum(quota.values()) < n:
        open_keys = [k for k in keys if quota[k] < len(strata[k])]
        if not open_keys:
            break
        k = max(open_keys, key=lambda k: share[k] - quota[k])
        quota[k] += 1
    chosen = set()
    for k in keys:
        chosen.update(m.mid for m in rng.sample(strata[k], quota[k]))
    return [m for m in mutants if m.mid in chosen]


# ---- the survivors' list --------------------------------------------------------
#
# docs/mutation-survivors.txt names the mutants no test catches by what they
# change, not by line number, so that an edit elsewhere in a file leaves its
# entries valid. One entry a line, tab-separated:
#
#   file  operator  N/M  original line  ->  changed line  first-listed-as
#
# "original line" is the source line stripped of its indentation; "changed
# line" is what the mutant makes of it ("(line removed)" for delete, the next
# line's text for order, which swaps the two). When M mutants of the file have
# the same file, operator, original and change, the entry names the N-th of
# them from the top; an edit that adds or removes such a twin makes M wrong and
# the entry is flagged rather than silently moved to another twin.
# "first-listed-as" is the mutant's id when it was first listed; the reasons in
# docs/mutation-equivalents.md are filed under it.

SURVIVORS = ROOT / "docs" / "mutation-survivors.txt"


def change_text(m):
    """What a mutant makes of its first line, as the survivors' list shows it."""
    if m.op == "order":
        return m.old[1].strip()
    if m.op == "delete":
        return "(line removed)"
    return m.new[0].strip()


def content_key(m):
    return (m.file, m.op, m.old[0].strip(), change_text(m))


def occurrences(mutants):
    """Each mutant's id mapped to (N, M): it is the N-th of M mutants with its content key."""
    groups = {}
    for m in sorted(mutants, key=lambda m: (m.file, m.line, m.index)):
        groups.setdefault(content_key(m), []).append(m)
    return {m.mid: (n, len(g)) for g in groups.values() for n, m in enumerate(g, 1)}


@dataclass
class Entry:
    file: str
    op: str
    nth: int
    of: int
    old: str
    change: str
    ref: str
    where: str = ""  # the list's file and line, for messages

    def key(self):
        return (self.file, self.op, self.old, self.change)

    def line(self):
        return "\t".join((self.file, self.op, f"{self.nth}/{self.of}", self.old, "->", self.change, self.ref))


def read_survivors(path):
    """The entries of a survivors' list; exits with a message on a malformed line."""
    entries = []
    for no, ln in enumerate(Path(path).read_text(encoding="utf-8").split("\n"), 1):
        if not ln.strip() or ln.startswith("#"):
            continue
        fields = ln.split("\t")
        count = re.fullmatch(r"(\d+)/(\d+)", fields[2]) if len(fields) == 7 else None
        if not count or fields[4] != "->":
            sys.exit(f"{path}:{no}: not an entry (file, operator, N/M, original, ->, change, id)")
        entries.append(Entry(fields[0], fields[1], int(count.group(1)), int(count.group(2)), fields[3], fields[5],
                             fields[6], f"{path}:{no}"))
    return entries


def match_survivors(entries, mutants):
    """Matches the entries against the mutants of today's sources. Returns the
    mutants' ids mapped to the entries that name them, and a list of
    (entry, problem) for the entries that name none."""
    by_key = {}
    for m in mutants:
        by_key.setdefault(content_key(m), []).append(m)
    place = occurrences(mutants)
    matched, stale = {}, []
    for e in entries:
        twins = by_key.get(e.key(), [])
        if not twins:
            stale.append((e, "no longer matches any line"))
        elif len(twins) != e.of:
            stale.append((e, f"{len(twins)} lines of the file now give this mutant, the entry knew {e.of}: "
                             f"say which one it means"))
        else:
            m = next(m for m in twins if place[m.mid][0] == e.nth)
            matched[m.mid] = e
    return matched, stale


def survivor_entries(survivors, mutants, earlier):
    """Entries for the surviving mutants, sorted by file and line; an entry
    that already named a mutant keeps its first id."""
    place = occurrences(mutants)
    out = []
    for m in sorted(survivors, key=lambda m: (m.file, m.line, m.op, m.index)):
        nth, of = place[m.mid]
        ref = earlier[m.mid].ref if m.mid in earlier else m.mid
        out.append(Entry(m.file, m.op, nth, of, m.old[0].strip(), change_text(m), ref))
    return out


SURVIVORS_HEADER = """# Mutants of tools/mutate.py that no test catches, written by tools/mutate.py --write-survivors.
# Why each one changes nothing a player could see: docs/mutation-equivalents.md, under the entry's last field.
# One per line, tab-separated: file, operator, N/M (the N-th of M mutants of the file that read the same),
# the original line, ->, the changed line, the mutant's id when it was first listed (its line number is that
# of the tree the entry was first listed in: git log -S'ID' -- docs/mutation-survivors.txt names the commit).
"""


def write_survivors(path, entries, note=""):
    text = SURVIVORS_HEADER + "".join(f"# {ln}\n" for ln in note.splitlines())
    Path(path).write_text(text + "".join(e.line() + "\n" for e in entries), encoding="utf-8")


# ---- running them ---------------------------------------------------------------


def run(cmd, cwd, timeout=None):
    """Runs cmd in its own process group; returns (returncode or None on timeout, output)."""
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace", start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
        return proc.returncode, out
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        return None, out


class Worker:
    def __init__(self, number, args):
        self.args = args
        self.tree = Path(args.workdir) / f"work-{number}"
        self.build = self.tree / "build" / "default"
        self.number = number

    def prepare(self):
        if self.tree.exists():
            shutil.rmtree(self.tree)
        shutil.copytree(ROOT, self.tree, symlinks=True,
                        ignore=shutil.ignore_patterns("build", ".git", "__pycache__"))
        code, out = run(["cmake", "--preset", "default"], self.tree)
        if code != 0:
            raise RuntimeError(f"worker {self.number}: configure failed\n{out}")
        code, out = self.build_tree()
        if code != 0:
            raise RuntimeError(f"worker {self.number}: the unchanged tree does not build\n{out[-3000:]}")
        status, detail = self.test()
        if status != "survived":
            raise RuntimeError(f"worker {self.number}: the unchanged tree fails its tests ({status}: {detail})")

    def build_tree(self):
        return run(["cmake", "--build", str(self.build), "-j", str(self.args.build_jobs)], self.tree)

    def test(self):
        # The stages run from the quickest to the slowest; the first that fails kills the mutant.
        for stage in STAGES:
            cmd = ["ctest", "--test-dir", str(self.build), "-j", str(self.args.test_jobs), "--stop-on-failure",
                   "--timeout", str(self.args.test_timeout)] + stage + self.args.ctest_args.split()
            code, out = run(cmd, self.tree, timeout=self.args.timeout)
            if code is None or re.search(r"\*\*\*Timeout", out):
                timed = re.findall(r"Test\s+#\d+: (\S+) .*\*\*\*Timeout", out)
                return "timeout", ", ".join(timed[:3])
            if code != 0 and "No tests were found" not in out:
                failed = re.findall(r"Test\s+#\d+: (\S+) .*\*\*\*(?:Failed|Exception)", out)
                failed += re.findall(r"Test\s+#\d+: (\S+) .*(?:Subprocess aborted|SEGFAULT|Child aborted)", out)
                return "killed", ", ".join(failed[:3])
        return "survived", ""

    def check(self, m):
        path = self.tree / m.file
        original = path.read_text(encoding="utf-8")
        lines = original.split("\n")
        assert lines[m.line - 1 : m.line - 1 + len(m.old)] == m.old, f"{m.mid}: the source has changed"
        lines[m.line - 1 : m.line - 1 + len(m.old)] = m.new
        start = time.monotonic()
        try:
            path.write_text("\n".join(lines), encoding="utf-8")
            code, out = self.build_tree()
            if code is None or code != 0:
                first_error = next((ln for ln in out.splitlines() if "error:" in ln), "")
                return Result(m, "invalid", first_error.strip()[:200], time.monotonic() - start)
            status, detail = self.test()
            return Result(m, status, detail, time.monotonic() - start)
        finally:
            path.write_text(original, encoding="utf-8")


# ---- the report -------------------------------------------------------------------

STATUSES = ("killed", "timeout", "survived", "invalid")


def counts(results):
    c = {s: 0 for s in STATUSES}
    for r in results:
        c[r.status] += 1
    return c


def score(c):
    valid = c["killed"] + c["timeout"] + c["survived"]
    return f"{100 * (c['killed'] + c['timeout']) / valid:.1f} %" if valid else "-"


def summary_line(results):
    c = counts(results)
    return (f"mutants {len(results)}, killed {c['killed']}, timeouts {c['timeout']}, survived {c['survived']}, "
            f"invalid {c['invalid']}, score {score(c)}")


def report(results, total, note, listed=frozenset()):
    out = ["# Mutation run", "", note, "", summary_line(results) + f" (of {total} planned)", ""]
    for title, key in (("file", lambda r: r.mutant.file), ("operator", lambda r: r.mutant.op)):
        groups = {}
        for r in results:
            groups.setdefault(key(r), []).append(r)
        out += [f"| {title} | mutants | killed | timeout | survived | invalid | score |", "|---|---|---|---|---|---|---|"]
        for k in sorted(groups):
            c = counts(groups[k])
            out.append(f"| {k} | {len(groups[k])} | {c['killed']} | {c['timeout']} | {c['survived']} | "
                       f"{c['invalid']} | {score(c)} |")
        out.append("")
    survivors = sorted((r for r in results if r.status == "survived"),
                       key=lambda r: (r.mutant.file, r.mutant.line, r.mutant.op, r.mutant.index))
    out += ["## Survivors", ""]
    for r in survivors:
        m = r.mutant
        out += [f"### `{m.mid}`" + (" (listed)" if m.mid in listed else " (new)"), "", "```diff"]
        out += [f"- {ln.strip()}" for ln in m.old] + [f"+ {ln.strip()}" for ln in m.new] + ["```", ""]
    timeouts = [r for r in results if r.status == "timeout"]
    if timeouts:
        out += ["## Timeouts (counted as killed)", ""]
        out += [f"- `{r.mutant.mid}` {r.detail}" for r in timeouts] + [""]
    return "\n".join(out)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--list", action="store_true", help="list the mutants and stop")
    p.add_argument("--files", help="comma-separated source files (default: every rule file)")
    p.add_argument("--ops", help="comma-separated operators (default: all)")
    p.add_argument("--only", help="comma-separated mutant ids")
    p.add_argument("--sample", type=int, help="a sample of N mutants, stratified over files and operators")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--jobs", type=int, default=2, help="workers, each with its own copy of the tree")
    p.add_argument("--build-jobs", type=int, default=0, help="build jobs per worker (default cores/jobs)")
    p.add_argument("--test-jobs", type=int, default=0, help="ctest -j per worker (default cores/jobs)")
    p.add_argument("--ctest-args", default="", help="more ctest arguments, e.g. '-E soak_'")
    p.add_argument("--timeout", type=int, default=300, help="seconds for one mutant's tests")
    p.add_argument("--test-timeout", type=int, default=60, help="seconds for one test")
    p.add_argument("--workdir", default=os.path.join(tempfile.gettempdir(), "norza-mutants"))
    p.add_argument("--report", help="write the results as markdown to this file")
    p.add_argument("--results", help="append one JSON line per mutant to this file")
    p.add_argument("--survivors", default=str(SURVIVORS),
                   help="the list of known survivors (default docs/mutation-survivors.txt)")
    p.add_argument("--check-survivors", action="store_true",
                   help="run nothing: flag the entries of the survivors' list that match no mutant of today's "
                        "sources, exit 1 if any")
    p.add_argument("--write-survivors", action="store_true",
                   help="after the run, rewrite the survivors' list: this run's survivors, and the entries of "
                        "mutants it did not run that still match")
    p.add_argument("--resume", help="results of an earlier run (--results): its killed, timed-out and invalid "
                                    "mutants are taken as they are, only the rest run; valid while the rule files "
                                    "are unchanged and tests were only added")
    args = p.parse_args()
    share = max(1, (os.cpu_count() or 2) // max(1, args.jobs))
    args.build_jobs = args.build_jobs or share
    args.test_jobs = args.test_jobs or share

    files = args.files.split(",") if args.files else rule_files()
    all_mutants = [m for f in files for m in file_mutants(f)]
    mutants = list(all_mutants)
    entries = read_survivors(args.survivors) if Path(args.survivors).exists() else []
    matched, stale = match_survivors([e for e in entries if e.file in files], all_mutants)
    if not args.files:
        stale += [(e, "is not in a rule file") for e in entries if e.file not in files]
    if args.check_survivors:
        for e, problem in stale:
            print(f"{e.where}: {e.file} {e.op} '{e.old}' -> '{e.change}' {problem}")
        checked = len(matched) + len(stale)
        print(f"{checked} entries checked, {len(stale)} match no mutant", file=sys.stderr)
        sys.exit(1 if stale else 0)
    if args.ops:
        mutants = [m for m in mutants if m.op in args.ops.split(",")]
    if args.only:
        wanted = args.only.split(",")
        known = {m.mid for m in mutants}
        missing = [w for w in wanted if w not in known]
        if missing:
            sys.exit(f"unknown mutant ids: {', '.join(missing)}")
        mutants = [m for m in mutants if m.mid in wanted]
    note = f"All {len(mutants)} mutants of {len(files)} files."
    if args.sample:
        total = len(mutants)
        mutants = stratified_sample(mutants, args.sample, args.seed)
        note = (f"A sample of {len(mutants)} of {total} mutants (seed {args.seed}), stratified over files and "
                f"operators.")
    earlier = []
    if args.resume:
        done = {}
        for ln in Path(args.resume).read_text(encoding="utf-8").splitlines():
            if ln.strip():
                r = json.loads(ln)
                done[r["id"]] = r
        for m in mutants:
            r = done.get(m.mid)
            if r and r["status"] != "survived":
                earlier.append(Result(m, r["status"], r["detail"]))
        taken = {r.mutant.mid for r in earlier}
        mutants_to_run = [m for m in mutants if m.mid not in taken]
        note += f" {len(earlier)} results taken from {args.resume}."
    else:
        mutants_to_run = list(mutants)
    if args.list:
        for m in mutants:
            shown = {"order": "(swapped with the next line)", "delete": "(line removed)"}.get(m.op, m.new[0].strip())
            print(f"{m.mid}\t{m.old[0].strip()}\t->\t{shown}")
        print(f"{len(mutants)} mutants", file=sys.stderr)
        return

    os.makedirs(args.workdir, exist_ok=True)
    workers = [Worker(i, args) for i in range(max(1, min(args.jobs, len(mutants_to_run))))]
    print(f"preparing {len(workers)} copies under {args.workdir}", file=sys.stderr)
    errors = []

    def prepare(w):
        try:
            w.prepare()
        except Exception as e:  # noqa: BLE001 - reported below
            errors.append(str(e))

    threads = [threading.Thread(target=prepare, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        sys.exit("\n".join(errors))

    # in a shuffled order, so that a run cut short is still spread over the files
    queue = list(mutants_to_run)
    random.Random(args.seed).shuffle(queue)
    results, lock = list(earlier), threading.Lock()

    def save():
        if args.report:
            Path(args.report).write_text(report(results, len(mutants), note, set(matched)), encoding="utf-8")

    def work(w):
        while True:
            with lock:
                if not queue:
                    return
                m = queue.pop()
            r = w.check(m)
            with lock:
                results.append(r)
                print(f"[{len(results)}/{len(mutants)}] {r.status:8} {m.mid} {r.detail} ({r.seconds:.0f} s)",
                      file=sys.stderr, flush=True)
                if args.results:
                    with open(args.results, "a", encoding="utf-8") as f:
                        f.write(json.dumps({"id": m.mid, "status": r.status, "detail": r.detail}) + "\n")
                if len(results) % 10 == 0:
                    save()

    def stop(signum, frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, stop)
    threads = [threading.Thread(target=work, args=(w,), daemon=True) for w in workers]
    for t in threads:
        t.start()
    try:
        for t in threads:
            while t.is_alive():
                t.join(1)
    except KeyboardInterrupt:
        print("interrupted: the report holds what has run", file=sys.stderr)
        with lock:
            queue.clear()
        note += " Interrupted before the end."
        for t in threads:
            t.join()
    save()
    print(summary_line(results))
    for r in sorted((r for r in results if r.status == "survived"), key=lambda r: r.mutant.mid):
        print(f"survived {r.mutant.mid}" + (" (listed)" if r.mutant.mid in matched else " (new)"))
        for ln in r.mutant.old:
            print(f"  - {ln.strip()}")
        for ln in r.mutant.new:
            print(f"  + {ln.strip()}")
    for r in results:
        if r.mutant.mid in matched and r.status != "survived":
            print(f"listed but now {r.status}: {r.mutant.mid} ({matched[r.mutant.mid].where})")
    for e, problem in stale:
        print(f"{e.where}: {e.file} {e.op} '{e.old}' -> '{e.change}' {problem}")
    if args.write_survivors:
        ran = {r.mutant.mid for r in results}
        kept = [m for m in all_mutants if m.mid in matched and m.mid not in ran]
        survivors = [r.mutant for r in results if r.status == "survived"] + kept
        others = [e for e in entries if e.file not in files]
        fresh = survivor_entries(survivors, all_mutants, matched)
        written = sorted(others + fresh, key=lambda e: e.file)  # stable: a file's entries keep their order
        write_survivors(args.survivors, written, f"Last run {time.strftime('%Y-%m-%d')}: {note}")
        print(f"{args.survivors}: {len(written)} entries ({len(stale)} that matched nothing dropped)",
              file=sys.stderr)


if __name__ == "__main__":
    main()
