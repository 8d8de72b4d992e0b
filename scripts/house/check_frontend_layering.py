#!/usr/bin/env python3
"""Fails when an import of frontend/src/ climbs the front-end's layers (frontend-layers.txt), or
when files or the folders of one layer import each other round a loop.

The layer of a file is the longest prefix listed in frontend-layers.txt that its path under
frontend/src/ starts with; a file that no entry covers fails the check, so a new folder is placed
there when it is added. Imports are the static ones (`import ... from`, `export ... from`, a bare
`import "..."`) and the dynamic `import("...")`, type-only ones included: a type that must climb
to be named is in the wrong room too. Only relative imports are ours; packages are left alone.

A folder is a feature (features/<name>) or any other folder directly under a layer's prefix
(stores, lib/native, components/ui): two of them that import each other, directly or round a
loop, fail even where they share a layer, and so do two files. A line "known-loop FROM TO" of
frontend-layers.txt tolerates the imports of folder FROM into folder TO while the loop they close
is taken apart; the check fails once that loop is gone, so the list stays true.

Usage: check_frontend_layering.py [SRC_DIR [LAYERS_FILE]]
  (default: frontend/src of this repository and the frontend-layers.txt beside this script)
"""
import pathlib
import posixpath
import re
import sys

from check_layering import find_loops, graph, layer_of, reaches, read_layers

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_SUFFIXES = (".ts", ".tsx")
# `from "x"` closes every static import and re-export; a bare `import "x"` and `import("x")`
# are the other two forms. Comments are removed before these run.
STATIC = re.compile(r'\bfrom\s*["\']([^"\']+)["\']')
BARE = re.compile(r'(?:^|;)\s*import\s*["\']([^"\']+)["\']', re.MULTILINE)
DYNAMIC = re.compile(r'\bimport\s*\(\s*["\']([^"\']+)["\']\s*\)')
STRINGS_AND_COMMENTS = re.compile(r'("(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|`(?:\\.|[^`\\])*`)'
                                  r'|//[^\n]*|/\*.*?\*/', re.DOTALL)


def folder_of(relative, layer):
    """The folder a file counts in for the loop check: the first folder below its layer's
    prefix (features/sessions), or the prefix itself for a file directly in it."""
    rest = relative[len(layer):].lstrip("/").split("/")
    return layer if len(rest) == 1 else f"{layer}/{rest[0]}"


def without_comments(text):
    """The text with comments blanked and strings kept, so that a "//" inside a string stays."""
    return STRINGS_AND_COMMENTS.sub(
        lambda m: m.group(1) if m.group(1) else "\n" * m.group(0).count("\n"), text)


def imports_of(text):
    """(specifier, line) of every import in the text, in order."""
    code = without_comments(text)
    found = []
    for pattern in (STATIC, BARE, DYNAMIC):
        for match in pattern.finditer(code):
            found.append((match.start(1), match.group(1)))
    return [(spec, code.count("\n", 0, at) + 1) for at, spec in sorted(found)]


def resolve(src, relative, specifier):
    """The path under src/ that a relative import names, or None for a package or a file that is
    not one of our sources (a stylesheet)."""
    if not specifier.startswith("."):
        return None
    joined = posixpath.normpath(posixpath.join(posixpath.dirname(relative), specifier))
    for candidate in (joined, *(joined + s for s in SOURCE_SUFFIXES),
                      *(joined + "/index" + s for s in SOURCE_SUFFIXES)):
        if candidate.endswith(SOURCE_SUFFIXES) and (src / candidate).is_file():
            return candidate
    return None


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE.parent.parent / "frontend" / "src"
    ranks, known_loops = read_layers(
        pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else HERE / "frontend-layers.txt")
    problems = []
    file_edges, folder_edges = {}, {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative, ranks)
        if own is None:
            problems.append(f"{relative}: it has no layer in scripts/house/frontend-layers.txt")
            continue
        for specifier, line in imports_of(path.read_text(errors="replace")):
            target = resolve(src, relative, specifier)
            if target is None or target == relative:
                continue
            where = f"{relative}:{line} imports \"{specifier}\""
            file_edges.setdefault((relative, target), where)
            other = layer_of(target, ranks)
            if other is None:
                continue  # reported with its own file
            if ranks[other] > ranks[own]:
                problems.append(f"{where} ({other}), a layer above {own}")
            folders = (folder_of(relative, own), folder_of(target, other))
            if folders[0] != folders[1]:
                folder_edges.setdefault(folders, where)
    for tolerated in sorted(known_loops):
        if tolerated not in folder_edges or not reaches(graph(folder_edges), *reversed(tolerated)):
            problems.append(f"known-loop {tolerated[0]} {tolerated[1]}: that loop is gone; "
                            "remove the line from scripts/house/frontend-layers.txt")
    kept = {edge: where for edge, where in folder_edges.items() if edge not in known_loops}
    for edges, what in ((kept, "folders"), (file_edges, "files")):
        for loop in find_loops(graph(edges)):
            steps = "; ".join(edges[(a, b)] for a, b in zip(loop, loop[1:]))
            problems.append(f"the {what} {' -> '.join(loop)} import each other round a loop "
                            f"({steps})")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the front-end's layering (see "
              "scripts/house/frontend-layers.txt): an import that climbs, or a loop")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
