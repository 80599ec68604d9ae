#!/usr/bin/env python3
"""Fails when a target's sources include a header of a target it does not link.

    include_links_check.py BUILD/link_map.json

The map (cmake/BervastoLinkMap.cmake) holds every target of ours with its sources, include folders
and link lists. A target may include the headers of itself and of what it links, directly or
through a PUBLIC (interface) link of what it links. A header belongs to the libraries that list it
among their sources, or else to the libraries of the nearest folder above it that makes targets. A
header that only executables list, that nothing lists under tests/ or bench/, or whose folder makes
executables only, is support of tests, benchmarks or programs and belongs to none (an executable
cannot be linked). Includes that resolve to
nothing in the source tree (Qt, the standard library, generated files) are not checked.
"""

import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
BUILD_INTERFACE = re.compile(r"^\$<BUILD_INTERFACE:(.*)>$")
DIRECTORY_ID = re.compile(r"::@\(.*\)$")
SUPPORT = ("tests", "bench")


def link_names(entries):
    """The target names of a link list. Generator expressions are left out: in an interface list a
    LINK_ONLY entry (a static library's private link) brings no headers, and the rest are Qt's
    object libraries."""
    names = []
    for entry in entries:
        if entry.startswith("$<") or entry == "::@":
            continue
        names.append(DIRECTORY_ID.sub("", entry))
    return names


def folders(entries):
    result = []
    for entry in entries:
        match = BUILD_INTERFACE.match(entry)
        if match:
            entry = match.group(1)
        if entry and not entry.startswith("$<"):
            result.extend(part for part in entry.split(";") if part)
    return result


class Tree:
    def __init__(self, link_map):
        self.source_root = os.path.realpath(link_map["source_root"])
        self.binary_root = os.path.realpath(link_map["binary_root"])
        self.targets = link_map["targets"]
        self.sources = {}
        self.owners = {}
        self.listed = set()
        self.folders = {}
        for name, target in self.targets.items():
            files = []
            for source in target["sources"]:
                if source.startswith("$<"):
                    continue
                path = os.path.realpath(os.path.join(target["source_dir"], source))
                if self.ours(path) and os.path.isfile(path):
                    files.append(path)
                    self.listed.add(path)
                    if target["type"] != "EXECUTABLE":
                        self.owners.setdefault(path, set()).add(name)
            self.sources[name] = files
            libraries = self.folders.setdefault(os.path.realpath(target["source_dir"]), set())
            if target["type"] != "EXECUTABLE":
                libraries.add(name)

    def ours(self, path):
        inside = lambda root: path == root or path.startswith(root + os.sep)
        return inside(self.source_root) and not inside(self.binary_root)

    def allowed(self, name):
        """The target and everything its headers may come from."""
        target = self.targets[name]
        if target["type"] == "INTERFACE_LIBRARY":
            todo = link_names(target["interface_links"])
        else:
            todo = link_names(target["links"])
        seen = {name}
        while todo:
            dep = todo.pop()
            if dep in seen or dep not in self.targets:
                continue
            seen.add(dep)
            todo.extend(link_names(self.targets[dep]["interface_links"]))
        return seen

    def include_path(self, allowed):
        paths = []
        for name in sorted(allowed):
            target = self.targets[name]
            paths.extend(folders(target["interface_includes"]))
        return paths

    def owner_of(self, header):
        if header in self.owners:
            return self.owners[header]
        if header in self.listed or os.path.relpath(header, self.source_root).split(os.sep)[0] in SUPPORT:
            return set()
        folder = os.path.dirname(header)
        while folder != self.source_root and self.ours(folder):
            if folder in self.folders:
                return self.folders[folder]
            folder = os.path.dirname(folder)
        return set()

    def resolve(self, including, quoted, text, search):
        candidates = ([os.path.dirname(including)] if quoted else []) + search + [self.source_root]
        for folder in candidates:
            path = os.path.realpath(os.path.join(folder, text))
            if os.path.isfile(path):
                return path if self.ours(path) else None
        return None

    def faults(self):
        found = []
        for name in sorted(self.targets):
            allowed = self.allowed(name)
            target = self.targets[name]
            search = folders(target["includes"]) + self.include_path(allowed)
            for source in self.sources[name]:
                with open(source, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                for match in INCLUDE.finditer(text):
                    header = self.resolve(source, match.group(1) == '"', match.group(2), search)
                    if header is None or header == source:
                        continue
                    owners = self.owner_of(header)
                    if owners and not owners & allowed:
                        found.append((name, os.path.relpath(source, self.source_root),
                                      os.path.relpath(header, self.source_root), sorted(owners)))
        return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as handle:
            link_map = json.load(handle)
    except (OSError, ValueError) as error:
        print(f"cannot read the link map {argv[1]}: {error}")
        return 1
    tree = Tree(link_map)
    checked = sum(len(files) for files in tree.sources.values())
    if checked == 0:
        print(f"the link map {argv[1]} names no source of the tree: nothing was checked")
        return 1
    faults = tree.faults()
    for target, source, header, owners in faults:
        print(f"{target}: {source} includes {header} of {' or '.join(owners)}, which {target} does not link")
    if faults:
        return 1
    print(f"{checked} sources of {len(tree.targets)} targets include only what their targets link")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
