#!/usr/bin/env python3
"""Fails when an include of src/ runs against the layering in layers.txt, or when a file
outside src/platform/ includes an operating-system header: those calls go through platform.

Usage: check_layering.py [SRC_DIR [LAYERS_FILE]]
  (default: the src/ folder of this repository and the layers.txt beside this script)
"""
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*<([^>]+)>', re.MULTILINE)
# The POSIX interfaces the platform layer wraps.
OS_HEADERS = re.compile(r"^(unistd|fcntl|pthread|spawn|dirent|pwd|grp|poll|signal|termios|dlfcn|"
                        r"sys/.*|netinet/.*|arpa/.*)\.h$")


def read_layers(path):
    """Prefix -> rank; entries on one line share a rank."""
    ranks = {}
    rank = 0
    for line in path.read_text().splitlines():
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        for prefix in line:
            ranks[prefix] = rank
        rank += 1
    return ranks


def layer_of(relative, ranks):
    """The longest listed prefix of a path under src/, or None."""
    parts = relative.split("/")
    for cut in range(len(parts), 0, -1):
        prefix = "/".join(parts[:cut])
        if prefix in ranks:
            return prefix
    return None


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE.parent.parent / "src"
    ranks = read_layers(pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else HERE / "layers.txt")
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h", ".c") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative, ranks)
        if own is None:
            problems.append(f"{relative}: its folder has no layer in scripts/house/layers.txt")
            continue
        text = path.read_text(errors="replace")
        if own != "platform":
            for match in SYSTEM_INCLUDE.finditer(text):
                if OS_HEADERS.match(match.group(1)):
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"{relative}:{line}: includes <{match.group(1)}>, an "
                                    "operating-system header; call it through platform/")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if not (src / target).exists():
                continue  # a generated or third-party header, not one of ours
            other = layer_of(target, ranks)
            if other is None:
                continue  # reported with its own file
            if ranks[other] > ranks[own]:
                line = text.count("\n", 0, match.start()) + 1
                problems.append(
                    f"{relative}:{line}: includes \"{target}\" ({other}), "
                    f"a layer above {own}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layering (see scripts/house/layers.txt)"
              " or of the operating system outside platform/")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
