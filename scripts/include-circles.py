#!/usr/bin/env python3
"""Fails when the files of a source tree include each other in a circle.

A type is its header and its source file together (Foo.h and Foo.cpp): a circle is a type that reaches itself through
the headers it and the types it includes include, as when Foo.h includes Bar.h and Bar.cpp includes Foo.h. Such types
cannot be understood, built or tested one without the other, and a change to any of them rebuilds all. Only quoted
includes that name a file of the tree count, looked up beside the including file first and then from the tree's root.

  include-circles.py ROOT

Prints each circle as the chain of includes that closes it, one per group of types caught in circles together."""

import os
import re
import sys

EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def unit_of(path):
    """The type a file belongs to: its path without the extension."""
    return os.path.splitext(path)[0]


def read_includes(root):
    """Per type of the tree: the types whose files its files include, each with the file that does and the one
    included, for naming the chain."""
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(EXTENSIONS):
                files.append(os.path.relpath(os.path.join(folder, name), root))
    known = set(files)
    edges = {}
    for path in sorted(files):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        source = unit_of(path)
        edges.setdefault(source, {})
        for included in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
            target = beside if beside in known else os.path.normpath(included)
            if target not in known:
                continue  # a library's header, or one generated at build time
            unit = unit_of(target)
            if unit != source:
                edges[source].setdefault(unit, (path, target))
    return edges


def strongly_connected(edges):
    """Tarjan's groups of types that reach each other, without recursion (the tree may be deep)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, targets = work[-1]
            advanced = False
            for target in targets:
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(edges.get(target, {})))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def circle_through(group, edges):
    """The shortest chain of includes inside `group` that leads from its first type back to it."""
    members = set(group)
    start = group[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for target in sorted(edges.get(node, {})):
            if target not in members:
                continue
            if target == start:
                chain = [node]
                while previous[chain[-1]] is not None:
                    chain.append(previous[chain[-1]])
                chain.reverse()
                return chain + [start]
            if target not in previous:
                previous[target] = node
                queue.append(target)
    return group + [start]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    edges = read_includes(root)
    groups = strongly_connected(edges)
    if not groups:
        print(f"No include circle among the {len(edges)} types of {root}.")
        return 0
    print(f"{len(groups)} include circle(s) in {root}; make the includes run one way (a forward declaration, a "
          "narrower type, a part moved to the side that uses it):")
    for group in groups:
        chain = circle_through(group, edges)
        print(f"  {' -> '.join(chain)}")
        for source, target in zip(chain, chain[1:]):
            including, included = edges[source][target]
            print(f"      {including} includes {included}")
        if len(group) > len(chain) - 1:
            print(f"    caught in the same circle: {', '.join(sorted(set(group) - set(chain)))}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
