#!/usr/bin/env python3
"""Groups ThreadSanitizer reports by where they happen, so that hundreds of reports read as a handful of causes.

Reads the output of test programs built with ThreadSanitizer (files, or standard input) and prints one group per
distinct pair of stacks, with its count, largest first. Two reports fall into one group when their kind and, for each
of the two accesses, the top frame and the first frames of this project's code are the same.

    scripts/tsan-groups.py build-tsan/Testing/Temporary/LastTest.log
    TSAN_OPTIONS=log_path=/tmp/tsan/report ./test_app_unit; scripts/tsan-groups.py /tmp/tsan/report.*
"""
import argparse
import collections
import re
import sys

HEADER = re.compile(r"^WARNING: ThreadSanitizer: (.*?)(?: \(pid=\d+\))?$")
ACCESS = re.compile(r"^  ((?:Previous )?(?:[Aa]tomic )?(?:[Rr]ead|[Ww]rite)(?: of size \d+)?) at 0x[0-9a-f]+ by ")


def frames(lines, start):
    """The frames of the stack that begins after lines[start], as (function, file:line) pairs."""
    out = []
    for line in lines[start + 1:]:
        match = re.match(r"^\s+#\d+ (.*)$", line)
        if not match:
            break
        text = match.group(1)
        # "#3 Func(args) /path/file.cpp:12 (module+0x..)" or "#3 <null> <null> (libQt6Core.so.6+0x..)"
        where = re.search(r" (\S+:\d+)(?::\d+)? \(", text)
        module = re.search(r"\(([^()+]+)\+0x[0-9a-f]+\)$", text)
        function = text
        if where:
            function = text[:where.start()]
        elif module:
            function = text[:module.start()].strip()
        out.append((function.strip(), where.group(1) if where else (module.group(1) if module else "")))
    return out


def ours(frame, roots):
    return "libsanitizer" not in frame[1] and any(re.search(rf"(^|/){re.escape(root)}/", frame[1]) for root in roots)


def short(frame):
    function, where = frame
    function = re.sub(r"\(.*", "", function) if len(function) > 90 else function
    where = re.sub(r"^.*?(?:^|/)((?:src|tests)/)", r"\1", where)
    return f"{function} {where}".strip()


def reports(text):
    blocks = text.split("==================\n")
    for block in blocks:
        lines = block.splitlines()
        header = next((HEADER.match(line) for line in lines if HEADER.match(line)), None)
        if header:
            yield header.group(1), lines


def key_of(kind, lines, roots, depth):
    stacks = []
    for index, line in enumerate(lines):
        if ACCESS.match(line):
            stack = frames(lines, index)
            if not stack:
                continue
            mine = [short(frame) for frame in stack if ours(frame, roots)][:depth]
            stacks.append((re.sub(r" of size \d+", "", ACCESS.match(line).group(1)), short(stack[0]), tuple(mine)))
    return (kind, tuple(stacks))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*")
    parser.add_argument("--depth", type=int, default=4, help="frames of this project's code that tell groups apart")
    parser.add_argument("--root", action="append", default=["src", "tests"],
                        help="a folder whose files are this project's code")
    parser.add_argument("--example", action="store_true", help="print the first report of each group as well")
    args = parser.parse_args()
    texts = [open(name, errors="replace").read() for name in args.files] if args.files else [sys.stdin.read()]
    groups = collections.Counter()
    examples = {}
    for text in texts:
        for kind, lines in reports(text):
            key = key_of(kind, lines, args.root, args.depth)
            groups[key] += 1
            examples.setdefault(key, "\n".join(lines))
    total = sum(groups.values())
    print(f"{total} report(s) in {len(groups)} group(s)")
    for number, (key, count) in enumerate(groups.most_common(), 1):
        kind, stacks = key
        print(f"\n[{number}] {count} x {kind}")
        for access, top, mine in stacks:
            print(f"  {access}: top {top}")
            for frame in mine:
                print(f"      {frame}")
        if args.example:
            print("  --- first report ---")
            print("\n".join("  " + line for line in examples[key].splitlines()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
