#!/usr/bin/env python3
"""The include check over small trees made in a temporary folder: which includes it refuses."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_links_check.py")

# A source of "app" includes low/low.h; "low" lists it, "mid" stands between.
FILES = {
    "low/low.h": "#pragma once\n",
    "low/extra.h": "#pragma once\n",
    "mid/mid.h": "#pragma once\n",
    "tools/tool_support.h": "#pragma once\n",
    "app/app.cpp": '#include "low/low.h"\n#include <vector>\n#include "generated.h"\n',
}


def library(folder, sources, links=(), interface_links=()):
    return {"type": "STATIC_LIBRARY", "folder": folder, "sources": list(sources), "links": list(links),
            "interface_links": list(interface_links)}


LOW = library("low", ["low.h"])

# (case, targets, the include of app.cpp, whether the check passes)
CASES = [
    ("a direct link", {"low": LOW, "app": library("app", ["app.cpp"], ["low"])}, "low/low.h", True),
    ("through a PUBLIC link",
     {"low": LOW, "mid": library("mid", ["mid.h"], ["low"], ["low"]), "app": library("app", ["app.cpp"], ["mid"])},
     "low/low.h", True),
    ("through a PRIVATE link of a static library",
     {"low": LOW, "mid": library("mid", ["mid.h"], ["low"], ["$<LINK_ONLY:low>"]),
      "app": library("app", ["app.cpp"], ["mid"])},
     "low/low.h", False),
    ("no link at all", {"low": LOW, "app": library("app", ["app.cpp"], ["Qt6::Core"])}, "low/low.h", False),
    ("a header its folder's target does not list", {"low": LOW, "app": library("app", ["app.cpp"])},
     "low/extra.h", False),
    ("a header only an executable lists",
     {"tool": dict(library("tools", ["tool_support.h"]), type="EXECUTABLE"), "app": library("app", ["app.cpp"])},
     "tools/tool_support.h", True),
    ("a link named with its folder's id",
     {"low": LOW, "app": library("app", ["app.cpp"], ["low::@(0x55d0c0ffee)", "::@"])}, "low/low.h", True),
]


def run_check(root, targets, include):
    files = dict(FILES)
    files["app/app.cpp"] = files["app/app.cpp"].replace("low/low.h", include)
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
            handle.write(text)
    link_map = {"source_root": root, "binary_root": os.path.join(root, "build"), "targets": {}}
    for name, target in targets.items():
        link_map["targets"][name] = {
            "type": target["type"], "source_dir": os.path.join(root, target["folder"]),
            "sources": target["sources"], "links": target["links"], "interface_links": target["interface_links"],
            "includes": [], "interface_includes": []}
    map_path = os.path.join(root, "link_map.json")
    with open(map_path, "w", encoding="utf-8") as handle:
        json.dump(link_map, handle)
    return subprocess.run([sys.executable, CHECK, map_path], capture_output=True, text=True, check=False)


class IncludeLinks(unittest.TestCase):
    def test_cases(self):
        for case, targets, include, passes in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as root:
                result = run_check(os.path.realpath(root), targets, include)
                if passes:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(f"app: app/app.cpp includes {include} of low, which app does not link",
                                  result.stdout)

    def test_a_map_without_sources_fails(self):
        with tempfile.TemporaryDirectory() as root:
            result = run_check(os.path.realpath(root), {}, "low/low.h")
            self.assertEqual(result.returncode, 1)
            self.assertIn("nothing was checked", result.stdout)


if __name__ == "__main__":
    unittest.main()
