#!/usr/bin/env python3
"""The unity check on small builds: which leaks between the files of a unit it names."""
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "house" / "check_unity.py"

HEADER = '#include "own.hpp"\n'


def run(units, stale=()):
    """UNITS maps a unit's path under the build folder to the texts of its files, in order (a
    (folder, text) pair puts that file in a folder of its own); STALE units are left in the
    build folder but not in the compile commands."""
    with tempfile.TemporaryDirectory() as root:
        root = pathlib.Path(root)
        build = root / "build"
        commands = []
        for unit, files in {**units, **dict(stale)}.items():
            includes = []
            for index, text in enumerate(files):
                folder = root / "code" / unit.replace("/", "_")
                if isinstance(text, tuple):
                    folder, text = folder / text[0], text[1]
                source = folder / f"file{index}.cpp"
                source.parent.mkdir(parents=True, exist_ok=True)
                source.write_text(text)
                includes.append(f'/* unit code */\n#include "{source}"\n')
            unit_path = build / unit
            unit_path.parent.mkdir(parents=True, exist_ok=True)
            unit_path.write_text("".join(includes))
            if unit in units:
                commands.append({"directory": str(build), "file": str(unit_path)})
        (build / "compile_commands.json").write_text(json.dumps(commands))
        done = subprocess.run([sys.executable, str(CHECK), str(build)], capture_output=True,
                              text=True)
        return done.returncode, done.stdout


LIBRARY_UNIT = "src/lib/CMakeFiles/lib.dir/Unity/unity_unit0_cxx.cxx"
TEST_UNIT = "tests/lib/CMakeFiles/test_lib_unit.dir/Unity/unity_0_cxx.cxx"


class CheckUnity(unittest.TestCase):
    def test_files_that_cannot_change_each_other_pass(self):
        code, out = run({LIBRARY_UNIT: [
            # Same names in other namespaces, exported functions, members, macros that
            # configure headers or are undone, literals, types and lambdas.
            HEADER + "namespace a {\nnamespace {\nint helper(int x) { return x; }\n"
            "const auto twice = [](int x) { return 2 * x; };\n"
            "struct Local { void run() {} };\n}\n"
            "void exported(int) {}\n}\n"
            "#define TEMPORARY(x) x\nint use = TEMPORARY(1);\n#undef TEMPORARY\n",
            "#define PCRE2_CODE_UNIT_WIDTH 8\n" + HEADER +
            "using namespace std::chrono_literals;\n"
            "namespace b {\nnamespace {\nint helper(long x) { return 1; }\n"
            "const auto twice = [](long x) { return 2 * x; };\n"
            "struct Local { void run() {} };\n}\nvoid exported(long) {}\n"
            "void Local::run() { auto s = \"namespace { int helper(char) {\"; }\n}\n",
        ]})
        self.assertEqual((code, out), (0, ""))

    def test_file_local_overloads_in_one_namespace_are_named_with_both_files(self):
        cases = {
            "anonymous": ("namespace a {\nnamespace {\n\nstd::string shown(int x) {\n"
                          "  return {};\n}\n}\n}\n",
                          "namespace a {\nnamespace {\ntemplate <typename T>\n"
                          "[[nodiscard]] std::string shown(const std::vector<T>& x) {\n"
                          "  return {};\n}\n}\n}\n"),
            "static": ("static int shown(int x) { return x; }\n",
                       'extern "C" {\nstatic int shown(char x) { return x; }\n}\n'),
        }
        for name, (first, second) in cases.items():
            with self.subTest(name):
                code, out = run({LIBRARY_UNIT: [HEADER + first, HEADER + second]})
                self.assertEqual(code, 1)
                self.assertIn("file-local function ", out)
                self.assertIn("shown is defined by", out)
                self.assertRegex(out, r"file0\.cpp:\d+ and .*file1\.cpp:\d+")

    def test_leaks_into_later_files_are_named_with_their_line(self):
        code, out = run({LIBRARY_UNIT: [
            HEADER + "\n#define CHECKED(x) (x)\nusing namespace base::http;\n"
            "void f() { using namespace std::chrono; }\n"
        ]})
        self.assertEqual(code, 1)
        self.assertRegex(out, r"file0\.cpp:3: macro CHECKED is left defined")
        self.assertRegex(out, r"file0\.cpp:4: 'using namespace base::http' at namespace scope")
        self.assertNotIn("std::chrono", out)

    def test_test_programs_may_use_the_namespace_they_test_and_stale_units_are_not_read(self):
        code, out = run({TEST_UNIT: [HEADER + "using namespace lib;\nTEST(A, B) {}\n",
                                     HEADER + "TEST(A, C) {}\n"]},
                        stale={LIBRARY_UNIT: [HEADER + "static void x() {}\n",
                                              HEADER + "static void x(int) {}\n"]})
        self.assertEqual((code, out), (0, ""))

    def test_a_test_files_namespace_reaching_another_folders_files_is_named(self):
        code, out = run({TEST_UNIT: [("a", HEADER + "using namespace lib;\nTEST(A, B) {}\n"),
                                     ("b", HEADER + "using namespace other;\nTEST(B, C) {}\n")]})
        self.assertEqual(code, 1)
        self.assertRegex(out, r"a/file0\.cpp:2: 'using namespace lib' at namespace scope")
        self.assertNotIn("other", out)

    def test_a_directive_in_a_files_own_namespace_reaches_only_files_that_open_it(self):
        own = HEADER + "namespace a_test {\nusing namespace lib;\nTEST(A, B) {}\n}\n"
        code, out = run({TEST_UNIT: [("a", own), ("b", HEADER + "namespace b_test {}\n")]})
        self.assertEqual((code, out), (0, ""))
        code, out = run({TEST_UNIT: [("a", own), ("b", HEADER + "namespace a_test::b {}\n")]})
        self.assertRegex(out, r"a/file0\.cpp:3: 'using namespace lib'")


if __name__ == "__main__":
    unittest.main()
