#!/usr/bin/env python3
"""Mutation sample of the library (capi/) and the file formats (scenefile/): how many one-line faults the
native tests catch.

Each mutant changes one line of one source file in one way (a comparison turned, && for ||, a constant
moved by one, true for false, a statement left out, ...). The script puts it in place, rebuilds the native
build, runs its tests, and puts the line back; a mutant that does not compile is not counted. The mutants
are numbered in a fixed order and a sample is taken evenly over them, so that two runs of one sample try
the same mutants. Not part of the test command: a sample of 100 mutants takes about an hour.

  scripts/mutation-sample.py [--build build/native] [--sample N] [--offset K] [--jobs 6]
                             [--files capi/SceneApi.cpp ...] [--only FILE:LINE] [--tests REGEX] [--list]

It prints each mutant with its fate (killed, survived, did not compile) and the kill rate of the ones that
compiled, for capi/ and scenefile/ apart and together. Read every survivor: some change nothing a caller
can see (an equivalent mutant), the others are behaviours no test holds.
"""

from __future__ import annotations

import argparse
import re
import resource
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Iterator, List, Optional

ROOT = Path(__file__).resolve().parents[1]
FOLDERS = ("capi", "scenefile")

# (pattern, replacement, what it does); each occurrence on a line is a mutant of its own.
OPERATORS = [
    (r"==", "!=", "== to !="),
    (r"!=", "==", "!= to =="),
    (r"(?<![<>=!-])<=(?!=)", "<", "<= to <"),
    (r"(?<![<>=!-])>=(?!=)", ">", ">= to >"),
    (r"(?<= )<(?= )", "<=", "< to <="),
    (r"(?<= )>(?= )", ">=", "> to >="),
    (r"&&", "||", "&& to ||"),
    (r"\|\|", "&&", "|| to &&"),
    (r"\btrue\b", "false", "true to false"),
    (r"\bfalse\b", "true", "false to true"),
    (r"(?<=[\s(\[])(\d+)(?=[\s,;)\]u])", None, "a constant moved by one"),
    (r"(?<=[\s(\[])0x([0-9A-Fa-f]+)\b", "hex", "a constant moved by one"),
    (r"(?<=\s)\+ 1\b", "- 1", "+ 1 to - 1"),
    (r"(?<=\s)- 1\b", "+ 1", "- 1 to + 1"),
    (r"\+\+", "--", "++ to --"),
    (r"(?<=\()!(?=[A-Za-z_(])", "", "a negation left out"),
]

SKIPPED_LINE = re.compile(r"^\s*(#|//|/\*|\*|namespace|using|static_assert|template|\}|\{|$)")
STATEMENT = re.compile(r"^\s*[A-Za-z_][^;]*\([^;]*\);\s*$")  # a call on its own line
DECLARATION = re.compile(r"^\s*(const\s+)?(auto|int|size_t|bool|std::|uint|float|double|char|vs_)")


@dataclass
class Mutant:
    path: str
    line: int
    original: str
    mutated: str
    what: str


def code_of(text: str) -> str:
    """The line with its comment cut and its string and character literals blanked, position for position,
    so that no operator is looked for inside a message."""
    blanked = re.sub(r'"(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\'', lambda m: '"' + "_" * (len(m.group(0)) - 2) + '"',
                     text)
    cut = blanked.find("//")
    return blanked if cut < 0 else blanked[:cut]


def native_lines(lines: List[str]) -> List[bool]:
    """For each line, whether the native build compiles it: the Windows side of an #ifdef _WIN32 (or of an
    #ifndef _WIN32's #else) is left out, since the native tests never run it."""
    compiled, stack = [], []  # stack: for each open #if, whether its current branch is Windows-only
    for text in lines:
        directive = text.strip()
        if directive.startswith(("#ifdef _WIN32", "#if defined(_WIN32)")):
            stack.append(True)
        elif directive.startswith(("#ifndef _WIN32", "#if !defined(_WIN32)")):
            stack.append(False)
        elif directive.startswith("#if"):
            stack.append(None)
        elif directive.startswith("#else") and stack and stack[-1] is not None:
            stack[-1] = not stack[-1]
        elif directive.startswith("#endif") and stack:
            stack.pop()
        compiled.append(not any(windows for windows in stack if windows))
    return compiled


def mutants_of(path: Path) -> Iterator[Mutant]:
    relative = str(path.relative_to(ROOT))
    lines = path.read_text().splitlines()
    for number, (text, native) in enumerate(zip(lines, native_lines(lines)), start=1):
        if SKIPPED_LINE.match(text) or not native:
            continue
        code = code_of(text)
        for pattern, replacement, what in OPERATORS:
            for match in re.finditer(pattern, code):
                if replacement == "hex":
                    value = int(match.group(1), 16)
                    new = f"0x{value + 1 if value == 0 else value - 1:0{len(match.group(1))}X}"
                elif replacement is None:
                    value = int(match.group(1))
                    new = str(value + 1) if value == 0 else str(value - 1)
                else:
                    new = replacement
                mutated = text[: match.start()] + new + text[match.end():]
                if mutated != text:
                    yield Mutant(relative, number, text, mutated, what)
        if STATEMENT.match(code) and not DECLARATION.match(code) and "return" not in code:
            yield Mutant(relative, number, text, "", "the statement left out")


# A mutant may write without end (a buffer that is never emptied): no file it writes may grow past this,
# so that a run cannot fill the disk it shares with everything else.
FILE_SIZE_LIMIT = 1 << 30


def limit_file_size() -> None:
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


def run(command: List[str], timeout: float) -> Optional[int]:
    try:
        return subprocess.run(command, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout, preexec_fn=limit_file_size).returncode
    except subprocess.TimeoutExpired:
        return None


def fate(mutant: Mutant, build: str, jobs: int, test_timeout: float, tests: Optional[str]) -> str:
    path = ROOT / mutant.path
    original = path.read_text()
    lines = original.split("\n")
    assert lines[mutant.line - 1] == mutant.original
    lines[mutant.line - 1] = mutant.mutated
    try:
        path.write_text("\n".join(lines))
        if run(["cmake", "--build", build, "-j", str(jobs)], timeout=1800) != 0:
            return "did not compile"
        selection = ["-R", tests] if tests else ["-E", "bench_"]
        status = run(["ctest", "--test-dir", build, "-j", str(jobs), "--stop-on-failure", *selection],
                     timeout=test_timeout)
        return "survived" if status == 0 else "killed"
    finally:
        path.write_text(original)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/native")
    parser.add_argument("--sample", type=int, default=40)
    parser.add_argument("--offset", type=int, default=0, help="which of the evenly spread samples")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--files", nargs="*")
    parser.add_argument("--only", help="FILE:LINE: every mutant of that line")
    parser.add_argument("--list", action="store_true", help="list the sample's mutants, run nothing")
    parser.add_argument("--test-timeout", type=float, default=300)
    parser.add_argument("--tests", help="only the tests whose names match (ctest -R), for a quick look")
    arguments = parser.parse_args()

    files = [ROOT / f for f in arguments.files] if arguments.files else sorted(
        p for folder in FOLDERS for p in (ROOT / folder).glob("*.cpp"))
    every = [m for f in files for m in mutants_of(f)]
    if arguments.only:
        file, line = arguments.only.rsplit(":", 1)
        sample = [m for m in every if m.path == file and m.line == int(line)]
    else:
        step = max(1, len(every) // max(1, arguments.sample))
        sample = every[arguments.offset % step::step][: arguments.sample]
    print(f"{len(every)} mutants in {len(files)} files; trying {len(sample)}", flush=True)
    if run(["cmake", "--build", arguments.build, "-j", str(arguments.jobs)], timeout=1800) != 0:
        print("the build does not build as it stands", file=sys.stderr)
        return 2
    counts = {folder: {"killed": 0, "survived": 0, "did not compile": 0} for folder in FOLDERS}
    for index, mutant in enumerate(sample, start=1):
        where = f"{mutant.path}:{mutant.line} ({mutant.what})"
        if arguments.list:
            print(f"{index:4} {where}: {mutant.mutated.strip() or '(left out) ' + mutant.original.strip()}")
            continue
        start = time.monotonic()
        result = fate(mutant, arguments.build, arguments.jobs, arguments.test_timeout, arguments.tests)
        counts[mutant.path.split("/")[0]][result] += 1
        print(f"{index:4} {result:15} {where} [{time.monotonic() - start:.0f} s]: "
              f"{mutant.mutated.strip() or '(left out) ' + mutant.original.strip()}", flush=True)
    # Leaves the build as the sources are.
    run(["cmake", "--build", arguments.build, "-j", str(arguments.jobs)], timeout=1800)
    if arguments.list:
        return 0
    total_killed = total_compiled = 0
    for folder, count in counts.items():
        compiled = count["killed"] + count["survived"]
        total_killed += count["killed"]
        total_compiled += compiled
        if compiled:
            print(f"{folder}: {count['killed']} of {compiled} killed ({100 * count['killed'] / compiled:.0f} %),"
                  f" {count['did not compile']} did not compile")
    if total_compiled:
        print(f"together: {total_killed} of {total_compiled} killed "
              f"({100 * total_killed / total_compiled:.0f} %)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
