#!/usr/bin/env python3
"""The front-end's layering check on small trees: what it lets through and what it refuses."""
import unittest

from tree_check import run_check

LAYERS = "components lib\nstores\nfeatures\napp main.tsx\n"


def run(files, layers_text=LAYERS):
    return run_check("check_frontend_layering.py", files, layers_text)


class CheckFrontendLayering(unittest.TestCase):
    def test_downward_and_same_layer_imports_pass(self):
        code, out = run({
            "lib/bindings.ts": "export const a = 1;\n",
            "components/ui/button.tsx": 'import { a } from "../../lib/bindings";\n',
            "stores/toast.ts": 'import { a } from "../lib/bindings";\nimport "./report";\n',
            "stores/report.ts": 'import type { X } from "../components/ui/button";\n',
            "features/sessions/Row.tsx": ('import { useState } from "react";\n'
                                          'import "../../styles/index.css";\n'
                                          'import { t } from "../../stores/toast";\n'
                                          'import { b } from "../teams/Badge";\n'),
            "features/teams/Badge.tsx": 'export const b = 1; // import "../sessions/Row"\n',
            "app/App.tsx": 'const V = lazy(() => import("../features/sessions/Row"));\n',
            "main.tsx": 'import "./app/App";\n',
        })
        self.assertEqual((code, out), (0, ""))

    def test_every_form_of_an_import_that_climbs_is_named_with_its_line(self):
        code, out = run({
            "lib/report.ts": '\nimport { showToast, type ToastAction } from "../stores/toast";\n',
            "stores/toast.ts": "export const showToast = 1;\n",
            "stores/houdini.ts": ('import {\n  buildCatalogue,\n} from '
                                  '"../features/houdini/catalogue";\n'),
            "stores/teams.ts": 'export type { D } from "../features/teams/drafts";\n',
            "stores/sessions.ts": 'const load = () => import("../features/sessions/ends");\n',
            "features/houdini/catalogue.ts": "export const buildCatalogue = 1;\n",
            "features/teams/drafts.ts": 'import "../../app/start";\n',
            "features/sessions/ends.ts": "",
            "app/start.ts": "",
        })
        self.assertEqual(code, 1)
        self.assertIn('lib/report.ts:2 imports "../stores/toast" (stores), a layer above lib', out)
        self.assertIn('stores/houdini.ts:3 imports "../features/houdini/catalogue" (features), '
                      "a layer above stores", out)
        self.assertIn('stores/teams.ts:1 imports "../features/teams/drafts"', out)
        self.assertIn('stores/sessions.ts:1 imports "../features/sessions/ends"', out)
        self.assertIn('features/teams/drafts.ts:1 imports "../../app/start" (app)', out)

    def test_a_file_without_a_layer_fails(self):
        code, out = run({"helpers/x.ts": ""})
        self.assertEqual(code, 1)
        self.assertIn("helpers/x.ts: it has no layer", out)

    def test_files_that_import_each_other_fail(self):
        code, out = run({
            "features/packages/Detail.tsx": 'import { Row } from "./Row";\n',
            "features/packages/Row.tsx": '\nimport type { Pkg } from "./Detail";\n',
        })
        self.assertEqual(code, 1)
        self.assertIn("the files features/packages/Detail.tsx -> features/packages/Row.tsx -> "
                      "features/packages/Detail.tsx import each other round a loop "
                      '(features/packages/Detail.tsx:1 imports "./Row"; '
                      'features/packages/Row.tsx:2 imports "./Detail")', out)

    def test_features_round_a_loop_fail_unless_known_and_a_known_loop_must_exist(self):
        files = {
            "features/a/one.tsx": 'import "../b/deeper/two";\n',
            "features/b/deeper/two.tsx": 'import "../../c/three";\n',
            "features/c/three.tsx": 'import "../a/other";\n',
            "features/a/other.tsx": "",
        }
        code, out = run(files)
        self.assertEqual(code, 1)
        self.assertIn("the folders features/a -> features/b -> features/c -> features/a import "
                      "each other round a loop", out)

        code, out = run(files, LAYERS + "known-loop features/c features/a\n")
        self.assertEqual((code, out), (0, ""))

        del files["features/c/three.tsx"]
        files["features/c/three.tsx"] = ""
        code, out = run(files, LAYERS + "known-loop features/c features/a\n")
        self.assertEqual(code, 1)
        self.assertIn("known-loop features/c features/a: that loop is gone", out)


if __name__ == "__main__":
    unittest.main()
