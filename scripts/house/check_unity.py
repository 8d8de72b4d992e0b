#!/usr/bin/env python3
"""Fails when the files compiled together in one unity unit can change each other's code
without an error.

Most clashes between the files of a unit do not compile (two types, variables or functions of
one signature under one name), but three kinds compile and quietly change what a later file of
the unit calls or reads:
  - two files define a file-local function (in an anonymous namespace, or static) under one
    name in one namespace: the two become overloads, and a call in either file may pick the
    other file's function;
  - a file defines a macro after its includes and leaves it defined: it rewrites any later
    file's use of that name (a macro defined before the first include configures those headers
    and is left alone);
  - a library file has a using-directive at namespace scope: its names join every later file's
    lookup (the `*_literals` namespaces excepted: their names are literal suffixes only). A
    test file may have one where no file of another folder after it in its unit reaches it: a
    test folder's files name the namespace they all test, and a directive inside a namespace
    (the file's own, say) reaches only files that open that namespace again.

The units are read from the build folder: compile_commands.json names the unit sources of the
current configuration, and each unit source includes its files in order.

Usage: check_unity.py BUILD_DIR
"""
import collections
import json
import pathlib
import re
import sys

UNIT_INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)
DIRECTIVE = re.compile(r"^[ \t]*#[ \t]*(\w+)[ \t]*(\w*)")
# Comments, raw strings, strings and character literals, in the order they must be recognised.
LITERALS = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
                      r"|'(?:\\.|[^'\\\n])*'", re.S)
NAMESPACE = re.compile(r"(?:^|\s)(?:inline\s+)?namespace(?:\s+([\w:]+))?\s*$")
LINKAGE = re.compile(r'^extern\s+""\s*$')
TYPE_HEAD = re.compile(r"^(?:struct|class|union|enum)\b")
USING_NAMESPACE = re.compile(r"^using\s+namespace\s+([\w:]+)$")
CALLED = re.compile(r"([A-Za-z_]\w*)\s*\(")
NOT_NAMES = {"decltype", "alignas", "noexcept", "sizeof", "requires", "operator",
             "__attribute__", "alignof", "static_assert", "explicit"}


def blank_literals(text):
    """The text with comments, strings and characters emptied, lines kept where they were."""
    def keep_lines(match):
        found = match.group(0)
        filler = "" if found.startswith("/") else '""'
        return filler + "\n" * found.count("\n")
    return LITERALS.sub(keep_lines, text)


def split_directives(text):
    """(code without preprocessor lines, [(line, directive, name)])."""
    directives = []
    code = []
    for number, line in enumerate(text.split("\n"), 1):
        found = DIRECTIVE.match(line)
        if found:
            directives.append((number, found.group(1), found.group(2)))
            code.append("")
        else:
            code.append(line)
    return "\n".join(code), directives


def strip_template_head(statement):
    """The statement without a leading template<...> and attributes."""
    statement = re.sub(r"^\[\[.*?\]\]\s*", "", statement)
    if not statement.startswith("template"):
        return statement
    depth = 0
    for index, char in enumerate(statement):
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
            if depth == 0:
                return strip_template_head(statement[index + 1:].strip())
    return statement


def function_name(statement):
    """The name a namespace-scope statement ending in '{' defines as a function, or None."""
    statement = strip_template_head(statement)
    if TYPE_HEAD.match(statement):
        return None
    for found in CALLED.finditer(statement):
        name = found.group(1)
        if name in NOT_NAMES:
            continue
        before = statement[:found.start()]
        # An initialiser (a lambda, a braced value) or a qualified definition defines no new
        # file-local function; an upper-case name is a macro (TEST, TEST_F).
        if "=" in before or before.rstrip().endswith("::") or name.isupper():
            return None
        if not before.strip():
            return None  # a call or a macro at namespace scope, not a definition
        return name, bool(re.search(r"\bstatic\b", before))
    return None


def scope_path(scopes):
    """The namespaces SCOPES stand for, one name each ("" anonymous), however they were opened
    (`namespace a::b` or `namespace a { namespace b`); linkage blocks are no namespace."""
    return tuple(part for name in scopes if name is not None
                 for part in (name.split("::") if name else [""]))


class Source:
    """What one file of a unit may leak to the files after it."""

    def __init__(self, path):
        self.path = path
        code, directives = split_directives(blank_literals(path.read_text(errors="replace")))
        self.functions = {}   # (namespace, name) -> line
        self.using_directives = []  # (line, namespace, the scope it stands in)
        self.scopes_opened = set()  # each namespace opened, as its path of names ("" anonymous)
        self.macros = self._leaked_macros(directives)
        self._scan(code)

    @staticmethod
    def _leaked_macros(directives):
        first_include = next((line for line, what, _ in directives if what == "include"), None)
        defined = {}
        for line, what, name in directives:
            if what == "define" and first_include is not None and line > first_include:
                defined[name] = line
            elif what == "undef":
                defined.pop(name, None)
        return sorted((line, name) for name, line in defined.items())

    def _scan(self, code):
        # Each open brace is a namespace (its name, "" when anonymous), a linkage block (None) or
        # anything else (False): only statements directly in namespaces and linkage blocks count.
        scopes = []
        statement = []
        line = 1
        for token in re.finditer(r"[{};\n]|[^{};\n]+", code):
            text = token.group(0)
            at_namespace_scope = all(scope is not False for scope in scopes)
            if text == "\n":
                line += 1
                statement.append(" ")
                continue
            if text not in "{};":
                statement.append(text)
                continue
            head = re.sub(r"\s+", " ", "".join(statement)).strip()
            statement = []
            if text == "}":
                if scopes:
                    scopes.pop()
                continue
            if not at_namespace_scope:
                if text == "{":
                    scopes.append(False)
                continue
            namespace = "::".join(scope for scope in scopes if scope)
            anonymous = "" in scopes
            if text == ";":
                using = USING_NAMESPACE.match(head)
                if using and not using.group(1).endswith("_literals"):
                    self.using_directives.append((line, using.group(1), scope_path(scopes)))
                continue
            found = NAMESPACE.search(head)
            if found:
                scopes.append(found.group(1) or "")
                self.scopes_opened.add(scope_path(scopes))
                continue
            if LINKAGE.match(head):
                scopes.append(None)
                continue
            scopes.append(False)
            defined = function_name(head)
            if defined and (anonymous or defined[1]):
                self.functions.setdefault((namespace, defined[0]), line)


def units(build_dir):
    """(unit source, whether it is library code, the files it compiles in order) for each unity
    unit of the build."""
    commands = json.loads((build_dir / "compile_commands.json").read_text())
    unit_sources = sorted({pathlib.Path(entry["directory"], entry["file"]) for entry in commands
                           if "/Unity/" in entry["file"]})
    for unit in unit_sources:
        if unit.exists():
            library = unit.resolve().relative_to(build_dir.resolve()).parts[0] == "src"
            files = [pathlib.Path(name) for name in UNIT_INCLUDE.findall(unit.read_text())]
            yield unit, library, files


def reaches(scope, later_sources):
    """Whether a using-directive standing in SCOPE reaches one of LATER_SOURCES: it does where
    one opens that scope again, or a namespace inside it (every file is in the global one)."""
    return any(not scope or any(opened[:len(scope)] == scope for opened in later.scopes_opened)
               for later in later_sources)


def problems(build_dir):
    found = []
    for unit, library, files in units(build_dir):
        sources = [Source(path) for path in files if path.exists()]
        definers = collections.defaultdict(list)
        for index, source in enumerate(sources):
            others = [later for later in sources[index + 1:]
                      if library or later.path.parent != source.path.parent]
            for key, line in source.functions.items():
                definers[key].append(f"{source.path}:{line}")
            for line, name in source.macros:
                found.append(f"{source.path}:{line}: macro {name} is left defined for the files "
                             f"compiled after it; #undef it at the end of the file")
            for line, name, scope in source.using_directives:
                if not library and not reaches(scope, others):
                    continue
                found.append(f"{source.path}:{line}: 'using namespace {name}' at namespace scope "
                             f"reaches the files compiled after it; put it in the functions "
                             f"that need it")
        for (namespace, name), places in sorted(definers.items()):
            if len(places) > 1:
                found.append(f"{unit}: file-local function {namespace + '::' if namespace else ''}"
                             f"{name} is defined by {' and '.join(places)}, which compile "
                             f"together and overload each other; rename one")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = problems(pathlib.Path(sys.argv[1]))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
