#!/usr/bin/env python3
"""Checks that a 32-bit Windows module runs on any x86 from the Pentium II on, but for its SSE2 build:

    check_sse_placement.py --objdump OBJDUMP --cxxfilt CXXFILT --map MAP --sse2-archive NAME MODULE

MODULE keeps no symbols, so MAP, the linker's map of it, tells which input section (and so which
function, compiled with -ffunction-sections, and which object) lies at each address. The check
disassembles MODULE's code and holds it to these rules:

1. No instruction that a Pentium II lacks (SSE and later: an xmm, ymm or zmm register, an SSE
   instruction on MMX registers, MXCSR, fences, prefetches, non-temporal stores, fisttp, popcnt ...)
   lies outside the section .sse2.
2. The section .sse2 holds the code of the archive NAME (the SSE2 build) and nothing else, and all of
   that archive's code lies in it.
3. Every function in .sse2 is the SSE2 build's own: named in its namespace skin::sse2, or local to one
   of its objects (internal linkage, or a compiler's clone). A function that other code could share,
   such as one instance of a template of the standard library, must not be there: the linker keeps one
   copy of it for the whole module.
4. The section .sse2 does hold SSE instructions, so the check does see them.

Prints what it found, and exits 1 when a rule is broken.
"""

import argparse
import re
import subprocess
import sys
from collections import Counter, defaultdict

# Instructions of the Pentium II's successors that take no xmm, ymm or zmm register.
LATER_MNEMONICS = {
    # SSE integer instructions on MMX registers, and SSE2's on them
    "pavgb", "pavgw", "pextrw", "pinsrw", "pmaxsw", "pmaxub", "pminsw", "pminub", "pmovmskb", "pmulhuw",
    "psadbw", "pshufw", "maskmovq", "movntq", "paddq", "psubq", "pmuludq",
    # SSE state, cache control and ordering
    "ldmxcsr", "stmxcsr", "vldmxcsr", "vstmxcsr", "sfence", "lfence", "mfence", "clflush", "clflushopt",
    "prefetchnta", "prefetcht0", "prefetcht1", "prefetcht2", "prefetchw", "movnti",
    # SSE3's x87 store, and later integer instructions. (tzcnt is not among them: it is bsf with a
    # prefix that older processors ignore, and compilers use it only where both give the same result.)
    "fisttp", "fisttps", "fisttpl", "fisttpll", "popcnt", "lzcnt", "crc32", "crc32b", "crc32w", "crc32l",
    "movbe",
}
VECTOR_REGISTER = re.compile(r"%[xyz]mm\d")

INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t(.*)$")
SECTION_HEADER = re.compile(r"^Disassembly of section (\S+):$")

# Map lines: an output section, an input section (name, then address, size and file, maybe on the
# next line), and a symbol within the input section before it.
OUTPUT_SECTION = re.compile(r"^(\.\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+))?\s*$")
INPUT_SECTION = re.compile(r"^ (\.\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*))?\s*$")
INPUT_PLACE = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
SYMBOL = re.compile(r"^\s+0x([0-9a-f]+)\s{2,}([^=\s].*)$")

CODE_OUTPUT_SECTIONS = {".text", ".sse2"}


def is_later_instruction(text):
    mnemonic = text.split(None, 1)[0] if text.strip() else ""
    return mnemonic in LATER_MNEMONICS or bool(VECTOR_REGISTER.search(text))


def is_code_input_section(name):
    # Within .text the linker also places data: exception tables, constructor lists.
    return name.startswith((".text", ".init", ".fini"))


class InputSection:
    def __init__(self, output, name, start, size, origin):
        self.output, self.name, self.start, self.size, self.origin = output, name, start, size, origin
        self.symbols = []  # (address, demangled name)

    def contains(self, address):
        return self.start <= address < self.start + self.size


def read_map(path):
    sections = []
    output = None
    pending = None  # an input section whose address comes on the next line
    started = False
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not started:
                started = line.startswith("Linker script and memory map")
                continue
            match = OUTPUT_SECTION.match(line)
            if match:
                output, pending = match.group(1), None
                continue
            if pending is not None:
                match = INPUT_PLACE.match(line)
                if match:
                    start, size = int(match.group(1), 16), int(match.group(2), 16)
                    sections.append(InputSection(output, pending, start, size, match.group(3)))
                pending = None
                continue
            match = INPUT_SECTION.match(line)
            if match:
                if match.group(2):
                    start, size = int(match.group(2), 16), int(match.group(3), 16)
                    sections.append(InputSection(output, match.group(1), start, size, match.group(4)))
                else:
                    pending = match.group(1)
                continue
            match = SYMBOL.match(line)
            if match and sections and "[!provide]" not in line and " = " not in line:
                sections[-1].symbols.append((int(match.group(1), 16), match.group(2).strip()))
    return [s for s in sections if s.output in CODE_OUTPUT_SECTIONS and s.size > 0]


def mangled_part(section_name):
    """The mangled name that -ffunction-sections put in an input section's name, or None."""
    for prefix in (".text$", ".text.unlikely.", ".text.startup.", ".text.hot.", ".text."):
        if section_name.startswith(prefix):
            rest = section_name[len(prefix):]
            return rest or None
    return None


def demangle_all(names, cxxfilt):
    if not names:
        return {}
    # The names as the compiler wrote them, with their one leading underscore.
    result = subprocess.run([cxxfilt, "--no-strip-underscore"], input="\n".join(names) + "\n", capture_output=True, text=True,
                            check=True)
    return dict(zip(names, result.stdout.splitlines()))


def disassemble(objdump, module, start=None, stop=None):
    command = [objdump, "-d", "--no-show-raw-insn", module]
    if start is not None:
        command[2:2] = [f"--start-address=0x{start:x}", f"--stop-address=0x{stop:x}"]
    output = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    instructions = []
    section = None
    for line in output.splitlines():
        match = SECTION_HEADER.match(line)
        if match:
            section = match.group(1)
            continue
        match = INSTRUCTION.match(line)
        if match and section:
            instructions.append((section, int(match.group(1), 16), match.group(2)))
    return instructions


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--cxxfilt", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--sse2-archive", required=True, help="file name of the SSE2 build's archive")
    parser.add_argument("module")
    args = parser.parse_args()

    sections = read_map(args.map)
    code = [s for s in sections if is_code_input_section(s.name)]
    if not code:
        print(f"FAILED: no code sections in {args.map}", file=sys.stderr)
        return 1
    code.sort(key=lambda s: s.start)
    starts = [s.start for s in code]

    # Names of the functions: the mangled name in the section's own name, demangled, or the symbols
    # that the map lists in it.
    demangled = demangle_all(sorted({m for s in code if (m := mangled_part(s.name))}), args.cxxfilt)

    def function_names(section):
        mangled = mangled_part(section.name)
        names = [demangled.get(mangled, mangled)] if mangled else []
        names += [name for _, name in section.symbols if name not in names]
        if section.name.startswith(".text.unlikely."):
            names = [name + " (its cold part)" for name in names]
        return names

    def is_sse2_archive(origin):
        return re.search(r"(^|/)" + re.escape(args.sse2_archive) + r"\(", origin) is not None

    def section_at(address):
        low, high = 0, len(code)
        while low < high:
            middle = (low + high) // 2
            if code[middle].start <= address:
                low = middle + 1
            else:
                high = middle
        if low and code[low - 1].contains(address):
            return code[low - 1]
        return None

    instructions = disassemble(args.objdump, args.module)
    # Linear disassembly may fall out of step after data within .text; each code section whose first
    # address is no instruction's is read again on its own.
    boundaries = {address for _, address, _ in instructions}
    for section in code:
        if section.start not in boundaries:
            instructions = [i for i in instructions if not section.contains(i[1])]
            instructions += disassemble(args.objdump, args.module, section.start, section.start + section.size)

    problems = []
    later_in_sse2 = Counter()
    later_outside = defaultdict(list)
    checked = 0
    for _, address, text in instructions:
        section = section_at(address)
        if section is None:
            continue  # data within .text, or padding between sections
        checked += 1
        if not is_later_instruction(text):
            continue
        if section.output == ".sse2":
            later_in_sse2[section] += 1
        else:
            later_outside[section].append((address, text))

    # Rule 1.
    for section, found in sorted(later_outside.items(), key=lambda item: item[0].start):
        names = ", ".join(function_names(section)) or section.name
        address, text = found[0]
        problems.append(f"{len(found)} instruction(s) that a Pentium II lacks in {names} ({section.origin}), "
                        f"outside .sse2; the first at 0x{address:x}: {text}")

    # Rules 2 and 3.
    sse2_code = [s for s in code if s.output == ".sse2"]
    for section in code:
        in_archive = is_sse2_archive(section.origin)
        if section.output == ".sse2" and not in_archive:
            problems.append(f"{section.name} of {section.origin} lies in .sse2, but is no code of "
                            f"{args.sse2_archive}")
        if section.output != ".sse2" and in_archive:
            problems.append(f"{section.name} of {section.origin} lies outside .sse2")
    for section in sse2_code:
        mangled = mangled_part(section.name)
        names = function_names(section)
        own = any(name.startswith("skin::sse2::") for name in names)
        # Internal linkage (_ZL, an anonymous namespace) or a compiler's clone: no other object reaches it.
        local = mangled is not None and (mangled.startswith("_ZL") or "_GLOBAL__N_" in mangled or
                                         re.search(r"\.(isra|constprop|part|cold|lto_priv)\.\d+$", mangled))
        if not (own or local):
            problems.append(f"{', '.join(names) or section.name} ({section.origin}) lies in .sse2 but is no "
                            f"function of the SSE2 build's own: other code may share the linker's one copy")

    # Rule 4.
    if not later_in_sse2:
        problems.append("no SSE instruction in .sse2: the check does not see what it looks for")

    print(f"{checked} instructions in {len(code)} code sections of {args.module}")
    print(f"SSE instructions in .sse2: {sum(later_in_sse2.values())} in {len(later_in_sse2)} of its "
          f"{len(sse2_code)} functions")
    for section, count in sorted(later_in_sse2.items(), key=lambda item: -item[1]):
        print(f"  {count:5d}  {', '.join(function_names(section)) or section.name}")
    print(f"SSE instructions outside the SSE2 build: {sum(len(f) for f in later_outside.values())}")
    for problem in problems:
        print(f"FAILED: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
