#!/usr/bin/env python3
"""The layering check on small trees: what it lets through and what it refuses."""
import unittest

from tree_check import run_check

LAYERS = "platform\nbase\nwebview/acl webview/assets\nwebview/app\n"


def run(files, layers_text=LAYERS):
    return run_check("check_layering.py", files, layers_text)


class CheckLayering(unittest.TestCase):
    def test_downward_and_same_rank_includes_pass(self):
        code, out = run({
            "platform/a.hpp": "",
            "base/b.hpp": '#include "platform/a.hpp"\n#include <vector>\n',
            "webview/acl/c.hpp": '#include "base/b.hpp"\n#include "webview/assets/d.hpp"\n',
            "webview/assets/d.hpp": '#include "webview/acl/c.hpp"\n',
            "webview/app/e.cpp": '#include "webview/acl/c.hpp"\n#include "generated.hpp"\n',
        })
        self.assertEqual((code, out), (0, ""))

    def test_upward_include_is_named_with_its_line(self):
        code, out = run({
            "platform/a.hpp": '\n#include "base/b.hpp"\n',
            "base/b.hpp": "",
            "webview/acl/c.hpp": '#  include "webview/app/e.hpp"\n',
            "webview/app/e.hpp": "",
        })
        self.assertEqual(code, 1)
        self.assertIn('platform/a.hpp:2: includes "base/b.hpp" (base), a layer above platform',
                      out)
        self.assertIn("webview/acl/c.hpp:1:", out)

    def test_operating_system_headers_stay_in_platform(self):
        code, out = run({
            "platform/a.cpp": "#include <unistd.h>\n#include <sys/stat.h>\n",
            "base/b.cpp": "#include <cstdio>\n#include <sys/stat.h>\n",
        })
        self.assertEqual(code, 1)
        self.assertIn("base/b.cpp:2: includes <sys/stat.h>", out)
        self.assertNotIn("platform/a.cpp", out)

    def test_a_folder_without_a_layer_fails(self):
        code, out = run({"webview/plugins/f.cpp": ""})
        self.assertEqual(code, 1)
        self.assertIn("webview/plugins/f.cpp: its folder has no layer", out)

    def test_rooms_of_desktop_that_include_each_other_round_a_loop_fail(self):
        files = {
            "desktop/a/one.hpp": '#include "desktop/b/inner/deeper/two.hpp"\n',
            "desktop/b/inner/deeper/two.hpp": '#include "desktop/c/three.hpp"\n',
            "desktop/c/three.hpp": '\n#include "desktop/a/one.hpp"\n',
            "desktop/d/four.hpp": '#include "desktop/a/one.hpp"\n',
        }
        code, out = run(files, "desktop\n")
        self.assertEqual(code, 1)
        self.assertIn("the rooms desktop/a -> desktop/b/inner -> desktop/c -> desktop/a include each "
                      "other round a loop (desktop/a/one.hpp:1 includes "
                      '"desktop/b/inner/deeper/two.hpp"; desktop/b/inner/deeper/two.hpp:1 includes '
                      '"desktop/c/three.hpp"; desktop/c/three.hpp:2 includes '
                      '"desktop/a/one.hpp")', out)
        self.assertNotIn("desktop/d", out)

        code, out = run(files, "desktop\nknown-loop desktop/c desktop/a\n")
        self.assertEqual((code, out), (0, ""))

    def test_a_known_loop_that_is_gone_fails(self):
        code, out = run({"desktop/a/one.hpp": '#include "desktop/b/two.hpp"\n',
                         "desktop/b/two.hpp": ""},
                        "desktop\nknown-loop desktop/b desktop/a\n")
        self.assertEqual(code, 1)
        self.assertIn("known-loop desktop/b desktop/a: that loop is gone", out)

        code, out = run({"desktop/a/one.hpp": '#include "desktop/b/two.hpp"\n',
                         "desktop/b/two.hpp": ""},
                        "desktop\nknown-loop desktop/a desktop/b\n")
        self.assertEqual(code, 1)
        self.assertIn("known-loop desktop/a desktop/b: that loop is gone", out)

    def test_a_nested_room_is_its_own_room(self):
        code, out = run({"desktop/s/one.hpp": '#include "desktop/s/ipc/two.hpp"\n',
                         "desktop/s/ipc/two.hpp": '#include "desktop/s/one.hpp"\n'},
                        "desktop\n")
        self.assertEqual(code, 1)
        self.assertIn("the rooms desktop/s -> desktop/s/ipc -> desktop/s include", out)


    def test_a_loop_through_a_nested_room_fails_between_the_top_folders(self):
        # Neither nested room loops with the other folder, but desktop/a as a whole does.
        code, out = run({"desktop/a/api.hpp": "",
                         "desktop/a/types/record.hpp": '#include "desktop/b/env.hpp"\n',
                         "desktop/b/env.hpp": '#include "desktop/a/api.hpp"\n'},
                        "desktop\n")
        self.assertEqual(code, 1)
        self.assertIn('the rooms desktop/a -> desktop/b -> desktop/a include each other round a '
                      'loop (desktop/a/types/record.hpp:1 includes "desktop/b/env.hpp"; '
                      'desktop/b/env.hpp:1 includes "desktop/a/api.hpp")', out)
        self.assertEqual(out.count("round a loop"), 1)


if __name__ == "__main__":
    unittest.main()
