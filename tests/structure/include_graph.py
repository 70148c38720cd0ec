#!/usr/bin/python3
"""The library folders include one another in one direction only.

Each folder of the program's own code has a rank; a file may include its own
folder and folders of a lower rank, nothing else. Folders of one rank (writing/
and preview/, the two volume formats) never include each other, so that the
writers reach the preview only through the callback they offer. Test code
(any tests/ folder) may include what it needs. The largest folder holds at
most kLargestShare of the non-test code, so that no folder becomes a room of
many ideas again.

  include_graph.py SOURCE_ROOT          check, print the graph and the sizes
"""
import collections
import os
import re
import sys

RANKS = {
    "common": 0,
    "dicom": 1,
    "reference/nesting": 1,
    "volume": 2,
    "volume/analyze": 3,
    "volume/nifti": 3,
    "pixels": 4,
    "geometry": 5,
    "reference": 6,
    "writing": 7,
    "preview": 7,
    "segmentation": 8,
    "app": 9,
}
# Geometry is plain values: where voxels and pixels lie, read by reference/
# from the DICOM attributes and written by writing/ into them.
NEVER = {("geometry", "dicom")}
LARGEST_SHARE = 0.30
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The library folder that holds path (a path from the root), or None."""
    parts = path.split("/")
    if "tests" in parts[:-1]:
        return None
    for depth in (2, 1):
        folder = "/".join(parts[:depth])
        if len(parts) > depth and folder in RANKS:
            return folder
    return None


def sources(root):
    for folder in RANKS:
        directory = os.path.join(root, folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if name.endswith((".cpp", ".h")):
                yield folder + "/" + name


def main():
    root = sys.argv[1]
    edges = collections.defaultdict(collections.Counter)
    wrong = []
    lines = collections.Counter()
    modules = collections.defaultdict(set)
    for path in sources(root):
        folder = folder_of(path)
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        lines[folder] += text.count("\n")
        modules[folder].add(os.path.splitext(os.path.basename(path))[0])
        for included in INCLUDE.findall(text):
            target = folder_of(included)
            if target is None or target == folder:
                continue
            edges[folder][target] += 1
            if RANKS[target] >= RANKS[folder]:
                wrong.append("%s includes %s, a folder of the same or a higher rank" % (path, included))
            elif (folder, target) in NEVER:
                wrong.append("%s includes %s, which its folder never does" % (path, included))
    total = sum(lines.values())
    print("folder               modules  lines  share  includes")
    for folder in sorted(RANKS, key=lambda f: (RANKS[f], f)):
        if folder not in lines:
            continue
        print("%-20s %7d %6d %5.1f%%  %s" % (folder, len(modules[folder]), lines[folder],
                                             100.0 * lines[folder] / total,
                                             " ".join(sorted(edges[folder]))))
    print("%-20s %7d %6d" % ("all", sum(len(m) for m in modules.values()), total))
    largest = max(lines, key=lines.get)
    failed = False
    if lines[largest] > LARGEST_SHARE * total:
        print("FAILED: %s holds %.1f%% of the code, more than %d%%" %
              (largest, 100.0 * lines[largest] / total, round(100 * LARGEST_SHARE)))
        failed = True
    for line in wrong:
        print("FAILED: %s" % line)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
