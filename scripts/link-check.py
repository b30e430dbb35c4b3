#!/usr/bin/env python3
"""Fails when a source file of src/ is built into a library but the orvel executable does not use it.

With static libraries the linker takes from an archive only the members that resolve a reference, so a file that
nothing in the running application uses is left out while its tests keep passing. The link map names the members the
link took. That alone is not enough for Qt: the vtable of every class with Q_OBJECT lives in its library's moc object,
and the vtable names the class's overrides, so the moc object drags in every such class once anything uses one. A file
therefore counts as used only when the link took it and a chain of references leads to it from the executable's own
objects without passing through a moc object.

  link-check.py --map orvel.map --sources sources.txt --root main.cpp.o [--root …] [--relative-to DIR]

sources.txt has one "archive<TAB>source" line per source file of the libraries."""

import argparse
import collections
import os
import re
import subprocess
import sys

STRONG = set("TDBRG")
WEAK = set("VW")  # inline code and vtables: a copy in every object that uses them


def members_taken(map_path):
    taken = set()
    pattern = re.compile(r"^(\S*\.a)\(([^)]+)\)")
    with open(map_path, encoding="utf-8", errors="replace") as handle:
        for line in handle:
            if line.startswith("Discarded input sections") or line.startswith("Memory Configuration"):
                break
            match = pattern.match(line)
            if match:
                taken.add((os.path.basename(match.group(1)), match.group(2)))
    return taken


def symbols(path):
    """Per object of an archive or object file: the symbols defined strongly, weakly and used undefined."""
    output = subprocess.run(["nm", "-A", path], check=True, capture_output=True, text=True).stdout
    defined = collections.defaultdict(set)
    weak = collections.defaultdict(set)
    undefined = collections.defaultdict(set)
    for line in output.splitlines():
        # "lib.a:Member.o:0000000000000000 T symbol", "lib.a:Member.o:                 U symbol"
        head, _, rest = line.rpartition(":")
        fields = rest.split()
        if len(fields) < 2:
            continue
        kind, name = fields[-2], fields[-1]
        member = os.path.basename(head.split(":")[-1] if path.endswith(".a") else path)
        key = (os.path.basename(path), member) if path.endswith(".a") else ("", path)
        if kind == "U":
            undefined[key].add(name)
        elif kind in STRONG:
            defined[key].add(name)
        elif kind in WEAK:
            weak[key].add(name)
    return defined, weak, undefined


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--map", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--root", action="append", required=True)
    parser.add_argument("--relative-to")
    args = parser.parse_args()
    # CMake hands the executable's objects over as one list.
    args.root = [path for root in args.root for path in root.split(";") if path]

    for path in [args.map, args.sources] + args.root:
        if not os.path.exists(path):
            sys.exit(f"{path} is missing: build the orvel target first.")

    taken = members_taken(args.map)
    if not taken:
        sys.exit(f"The link map {args.map} lists no archive member: was orvel linked with a map?")

    sources = []
    with open(args.sources, encoding="utf-8") as handle:
        for line in handle:
            archive, _, source = line.rstrip("\n").partition("\t")
            if source:
                sources.append((archive, source))

    defined, weak, undefined = {}, {}, {}
    for path in args.root + list(dict.fromkeys(archive for archive, _ in sources)):
        d, w, u = symbols(path)
        defined.update(d)
        weak.update(w)
        undefined.update(u)
    # A use leads to the object that defines the symbol; a symbol defined only weakly (a vtable whose class has no
    # function out of line, say) leads to its first copy.
    definer = {}
    for key, names in weak.items():
        for name in names:
            definer.setdefault(name, key)
    for key, names in defined.items():
        for name in names:
            definer[name] = key

    def is_moc(key):
        return os.path.basename(key[1]).startswith("mocs_compilation")

    def members_of(vtable):
        """The prefixes of the member functions of the class whose vtable is `vtable` (_ZTV3Foo, _ZTVN2ns3FooE)."""
        name = vtable[len("_ZTV"):]
        if name.startswith("N") and name.endswith("E"):
            name = name[1:-1]
        return ("_ZN" + name, "_ZNK" + name)

    roots = [("", path) for path in args.root]
    reached = set(roots)
    queue = list(roots)

    def reach(target):
        if target and target not in reached:
            reached.add(target)
            queue.append(target)

    while queue:
        key = queue.pop()
        if is_moc(key):
            continue  # its vtables name every Q_OBJECT class of the library, used or not
        for name in undefined.get(key, ()):
            target = definer.get(name)
            if target and is_moc(target) and name.startswith("_ZTV"):
                # A class made here whose vtable the moc object holds (its constructor is inline): what the vtable
                # names of that class is used.
                prefixes = members_of(name)
                for member in undefined.get(target, ()):
                    if member.startswith(prefixes):
                        reach(definer.get(member))
            reach(target)

    missing = []
    for archive, source in sources:
        key = (os.path.basename(archive), os.path.basename(source) + ".o")
        if key not in taken or key not in reached:
            missing.append(os.path.relpath(source, args.relative_to) if args.relative_to else source)
    if missing:
        print(f"{len(missing)} of {len(sources)} source files are built but the orvel executable does not use them; "
              "wire them in where the user meets them, or delete them:")
        for source in missing:
            print(f"  {source}")
        return 1
    print(f"orvel uses all {len(sources)} source files of its libraries.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
