#!/usr/bin/env python3
"""Fails when a doc names a repository path that does not exist.

    doc_paths_check.py REPO_ROOT [DOC.md ...]

Without docs, checks the ones listed in CHECKED below. A path is a token in backticks, or the
target of a markdown link, that has no spaces and holds a "/" (features/clients/, core/db/schema.h);
a backticked one is read from the repository's root, a link's from the doc's own folder. Tokens with
placeholders (<feature>, ...) are not paths; a "*" is a glob that must match something. Absolute
paths, addresses and the build folders (build/, build-sanitize/) are not the repository's.
"""

import glob
import os
import re
import sys

# The docs checked by default, from the repository's root.
CHECKED = ["docs/architecture.md"]

BACKTICKED = re.compile(r"`([^`\n]+)`")
LINK = re.compile(r"\[[^\]\n]*\]\(([^)\s]+)\)")
PATH = re.compile(r"^[A-Za-z0-9_.][A-Za-z0-9_.*+/-]*$")
GENERATED = ("build/", "build-sanitize/")


def candidates(text):
    """(token, is_link) for every path-like token of a markdown text, fenced code left out."""
    prose = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    for match in LINK.finditer(prose):
        target = match.group(1).split("#", 1)[0]
        if target and "://" not in target and not target.startswith("mailto:"):
            yield target, True
    for match in BACKTICKED.finditer(LINK.sub("", prose)):
        token = match.group(1).strip()
        if "/" in token and PATH.match(token) and not token.startswith(GENERATED):
            yield token, False


def exists(path):
    if "*" in path:
        return bool(glob.glob(path))
    return os.path.exists(path)


def missing_paths(root, doc):
    with open(doc, encoding="utf-8") as handle:
        text = handle.read()
    missing = []
    for token, is_link in candidates(text):
        base = os.path.dirname(doc) if is_link else root
        if not exists(os.path.join(base, token)):
            missing.append(token)
    return missing


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    docs = argv[2:] or [os.path.join(root, doc) for doc in CHECKED]
    failed = False
    for doc in docs:
        if not os.path.isfile(doc):
            print(f"{doc}: no such doc")
            failed = True
            continue
        for token in missing_paths(root, doc):
            print(f"{os.path.relpath(doc, root)}: names {token}, which does not exist")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
