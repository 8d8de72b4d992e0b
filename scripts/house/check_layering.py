#!/usr/bin/env python3
"""Fails when an include of src/ runs against the layering in layers.txt, when a file
outside src/platform/ includes an operating-system header (those calls go through platform), or
when the rooms of desktop/ include each other round a loop.

A room is a folder of desktop/ that holds code, down to one level of nesting
(desktop/session and desktop/session/ipc are two rooms; deeper folders belong to the room above
them). Loops are looked for twice: between those rooms, and between the top folders of desktop/
with each nested room counted in its top folder, so a loop that runs through a nested room
(desktop/api/x -> desktop/y -> desktop/api) cannot hide. Rooms on one line of layers.txt, or under one listed prefix, may include each other by
rank, so the loop check is what keeps them apart. A line "known-loop FROM TO" of layers.txt
tolerates the includes of room FROM into room TO while a loop through them is being taken apart.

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


ROOMS_UNDER = "desktop"
# desktop/<room>, then desktop/<room>/<nested room>
ROOM_DEPTHS = (2, 3)


def read_layers(path):
    """(prefix -> rank, set of tolerated (from, to) room includes); entries on one line share a
    rank."""
    ranks = {}
    known_loops = set()
    rank = 0
    for line in path.read_text().splitlines():
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        if line[0] == "known-loop" and len(line) == 3:
            known_loops.add((line[1], line[2]))
            continue
        for prefix in line:
            ranks[prefix] = rank
        rank += 1
    return ranks, known_loops


def room_of(relative, depth):
    """The room of a file under src/ counted DEPTH folders deep, or None outside desktop/."""
    folder = relative.split("/")[:-1]
    if not folder or folder[0] != ROOMS_UNDER:
        return None
    return "/".join(folder[:depth])


def reaches(edges, start, goal):
    seen, todo = {start}, [start]
    while todo:
        node = todo.pop()
        if node == goal:
            return True
        for other in edges.get(node, ()):
            if other not in seen:
                seen.add(other)
                todo.append(other)
    return False


def find_loops(edges):
    """One shortest loop for each group of rooms that reach each other, as a list of rooms
    that starts and ends with the same one."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):  # Tarjan's strongly connected components
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(edges.get(node, ())):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(group)

    for node in sorted(edges):
        if node not in index:
            visit(node)
    loops = []
    for group in sorted(groups, key=min):
        start = min(group)
        came_from = {start: None}
        queue = [start]
        loop = None
        while queue and loop is None:
            node = queue.pop(0)
            for other in sorted(edges.get(node, ())):
                if other == start:
                    loop = [start]
                    while node is not None:
                        loop.insert(1, node)
                        node = came_from[node]
                    loop = loop[1:] + [start]
                    break
                if other in group and other not in came_from:
                    came_from[other] = node
                    queue.append(other)
        loops.append(loop)
    return loops


def room_loop_problems(room_edges, known_loops):
    """The loops between rooms, nested rooms first; a loop of top folders is reported only when
    no loop of nested rooms already names the same folders."""
    problems = []
    for tolerated in sorted(known_loops):
        if not any(tolerated in edges_at and reaches(graph(edges_at), tolerated[1], tolerated[0])
                   for edges_at in room_edges.values()):
            problems.append(f"known-loop {tolerated[0]} {tolerated[1]}: that loop is gone; "
                            "remove the line from scripts/house/layers.txt")
    reported = []
    for depth in sorted(room_edges, reverse=True):
        edges_at = room_edges[depth]
        kept = {edge: where for edge, where in edges_at.items() if edge not in known_loops}
        for loop in find_loops(graph(kept)):
            tops = {"/".join(room.split("/")[:min(ROOM_DEPTHS)]) for room in loop}
            if tops in reported:
                continue
            reported.append(tops)
            steps = "; ".join(edges_at[(a, b)] for a, b in zip(loop, loop[1:]))
            problems.append(f"the rooms {' -> '.join(loop)} include each other round a loop "
                            f"({steps})")
    return problems


def graph(edges):
    """room -> the rooms it includes, from (from, to) pairs."""
    out = {}
    for (source, target) in edges:
        out.setdefault(source, set()).add(target)
    return out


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
    ranks, known_loops = read_layers(
        pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else HERE / "layers.txt")
    problems = []
    # depth -> (from room, to room) -> the first include that makes the edge, as "file:line".
    room_edges = {depth: {} for depth in ROOM_DEPTHS}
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
            line = text.count("\n", 0, match.start()) + 1
            for depth in ROOM_DEPTHS:
                rooms = (room_of(relative, depth), room_of(target, depth))
                if None not in rooms and rooms[0] != rooms[1]:
                    room_edges[depth].setdefault(rooms,
                                                 f"{relative}:{line} includes \"{target}\"")
            other = layer_of(target, ranks)
            if other is None:
                continue  # reported with its own file
            if ranks[other] > ranks[own]:
                problems.append(
                    f"{relative}:{line}: includes \"{target}\" ({other}), "
                    f"a layer above {own}")
    problems += room_loop_problems(room_edges, known_loops)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the layering (see scripts/house/layers.txt):"
              " an upward include, an operating-system header outside platform/, or a loop"
              " between rooms of desktop/")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
