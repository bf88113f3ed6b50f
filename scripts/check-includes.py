#!/usr/bin/env python3
"""Checks the include graph of the program's sources (the layers_includes test).

    check-includes.py <repository folder>

Reads every #include "..." under src/logic, src/windows and app, resolved as
the compiler resolves it: the including file's own folder first, then the
include path of its library (src/logic for the logic; src/windows, then
src/logic for the windows and app/). It fails when
  - a file of src/logic includes a file of src/windows (or of app/): the logic
    library must build and link without the windows above it;
  - the includes run in a circle. A unit is a .h with the .cpp of the same
    name; unit A depends on unit B when a file of A includes a file of B. Any
    circle of units is reported (this is stricter than a circle of files: A.cpp
    including B.h while B.cpp includes A.h counts as one).
Includes that name no file of the repository (Qt's, the system's, moc's) are
left out."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    top = os.path.abspath(argv[1])
    logic = os.path.join(top, 'src', 'logic')
    windows = os.path.join(top, 'src', 'windows')
    app = os.path.join(top, 'app')
    search = {logic: [logic], windows: [windows, logic], app: [windows, logic]}

    files = []
    for root in (logic, windows, app):
        for folder, _, names in os.walk(root):
            files += [os.path.join(folder, n) for n in names if n.endswith(('.h', '.cpp'))]
    if not any(f.startswith(logic + os.sep) for f in files) or not any(
            f.startswith(windows + os.sep) for f in files):
        print('no sources found under %s and %s' % (logic, windows))
        return 1

    def root_of(path):
        return next(r for r in (logic, windows, app) if path.startswith(r + os.sep))

    def unit(path):
        return os.path.relpath(os.path.splitext(path)[0], top)

    faults = []
    deps = {}
    for f in sorted(files):
        with open(f, encoding='utf-8', errors='replace') as src:
            text = src.read()
        u = unit(f)
        deps.setdefault(u, set())
        for name in INCLUDE.findall(text):
            candidates = [os.path.dirname(f)] + search[root_of(f)]
            target = next((os.path.normpath(os.path.join(c, name)) for c in candidates
                           if os.path.isfile(os.path.join(c, name))), None)
            if target is None:
                # Not on the file's own include path: a logic file naming a
                # header that only the windows side has.
                if root_of(f) == logic and (os.path.isfile(os.path.join(windows, name))
                                            or os.path.isfile(os.path.join(app, name))):
                    faults.append('%s includes "%s", a header of the windows side'
                                  % (os.path.relpath(f, top), name))
                continue
            if root_of(f) == logic and root_of(target) != logic:
                faults.append('%s includes %s, a header of the windows side'
                              % (os.path.relpath(f, top), os.path.relpath(target, top)))
            t = unit(target)
            if t != u:
                deps[u].add(t)
                deps.setdefault(t, set())

    # Circles: strongly connected components of more than one unit (Tarjan).
    index, low, stack, on_stack, circles = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(deps[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                circles.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(deps):
        if v not in index:
            visit(v)
    for component in circles:
        faults.append('include circle between units: ' + ', '.join(component))

    for fault in faults:
        print(fault)
    print('%d files, %d units, %d include edges between units: %s'
          % (len(files), len(deps), sum(len(d) for d in deps.values()),
             'FAILED' if faults else 'no logic file includes a window header, no circle'))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
