/// <reference types="vitest/config" />
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { defineConfig, type Plugin } from "vite";
import { paintShellSnapshot, type PageAssets } from "./src/app/paint-snapshot.ts";

// The page is stored as an HTML parser writes it back: empty attributes as `name=""`.
function normalizedPage(): Plugin {
  return {
    name: "bf-normalized-page",
    enforce: "post",
    transformIndexHtml: (html) => html.replace(/ crossorigin(?=[\s>])/g, ' crossorigin=""'),
  };
}

// The main window's first frame: the page carries the snapshot painter inline, right after the
// root it paints into, and the painter loads the stylesheet and the scripts that the build wrote
// into the page (at once, or once the snapshot is on screen). A development server's page keeps
// its own script.
function snapshotPainter(): Plugin {
  return {
    name: "bf-snapshot-painter",
    enforce: "post",
    transformIndexHtml: (html, context) => {
      const assets: PageAssets = { style: "", script: "", preloads: [] };
      if (context.bundle) {
        html = html
          .replace(/\s*<script type="module" crossorigin[^>]* src="([^"]+)"><\/script>/, (_, src: string) => {
            assets.script = src;
            return "";
          })
          .replace(/\s*<link rel="modulepreload" crossorigin[^>]* href="([^"]+)">/g, (_, href: string) => {
            assets.preloads.push(href);
            return "";
          })
          .replace(/\s*<link rel="stylesheet" crossorigin[^>]* href="([^"]+)">/, (_, href: string) => {
            assets.style = href;
            return "";
          });
        if (!assets.script || !assets.style) throw new Error("the page's script or stylesheet was not found");
      }
      const call = context.bundle ? `(window, ${JSON.stringify(assets)})` : "(window)";
      return html.replace(
        '<div id="root"></div>',
        () => `<div id="root"></div>\n    <script>(${paintShellSnapshot.toString()})${call};</script>`,
      );
    },
  };
}

// Under test, each lazy import in the page's own code is handed to `__bfLazyImport` as it starts
// (tests/unit/lazy-imports.ts), which holds it until it settles: the test files share their
// workers, and a load one file started must land before that file's environment is torn down,
// not in the next file's run.
function heldLazyImports(): Plugin {
  return {
    name: "bf-held-lazy-imports",
    enforce: "post",
    apply: () => process.env.VITEST !== undefined,
    transform(code, id) {
      if (!/\/src\/.*\.tsx?$/.test(id) || id.includes("/node_modules/") || !code.includes("import(")) return null;
      const spans: Array<[number, number]> = [];
      const visit = (node: unknown): void => {
        if (node === null || typeof node !== "object") return;
        if (Array.isArray(node)) return node.forEach(visit);
        const typed = node as { type?: string; start?: number; end?: number };
        if (typed.type === "ImportExpression") spans.push([typed.start!, typed.end!]);
        for (const value of Object.values(node)) visit(value);
      };
      visit(this.parse(code));
      if (spans.length === 0) return null;
      let held = code;
      for (const [start, end] of spans.sort((a, b) => b[0] - a[0])) {
        held = `${held.slice(0, start)}globalThis.__bfLazyImport(${held.slice(start, end)})${held.slice(end)}`;
      }
      return { code: held, map: null };
    },
  };
}

// One page for all three windows; the libraries go into their own chunks so that the main
// script holds only our code, and every file name carries a content hash.
export default defineConfig({
  plugins: [react(), tailwindcss(), snapshotPainter(), normalizedPage(), heldLazyImports()],
  server: { port: 3030, strictPort: true, hmr: { port: 3031 } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // The program embeds the files as they are; no source maps ride along.
    sourcemap: false,
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: [
            { name: "vendor-react", test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/, priority: 2 },
            // The slot behind `Button`'s asChild is all the first screen needs of the primitives:
            // it has a chunk of its own, and theirs loads when a popup is first wanted.
            { name: "vendor-slot", test: /node_modules[\\/]@radix-ui[\\/]react-slot[\\/]/, priority: 1 },
            { name: "vendor-radix", test: /node_modules[\\/](@radix-ui|@floating-ui|aria-hidden|react-remove-scroll|react-remove-scroll-bar|react-style-singleton|use-callback-ref|use-sidecar|get-nonce|tslib|detect-node-es)[\\/]/ },
          ],
        },
      },
    },
  },
  test: {
    environment: "happy-dom",
    include: ["tests/unit/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    setupFiles: ["tests/unit/time-scale.ts", "tests/unit/fresh-file.ts"],
    // A fresh worker per file cost five times the tests themselves; files share their workers
    // instead, and tests/unit/fresh-file.ts hands each the state a fresh page has.
    isolate: false,
    // A mount of the whole main window takes well under a second alone, but several seconds on
    // a machine busy with the rest of the test run; BF_TEST_TIME_SCALE stretches it further
    // (tests/unit/time-scale.ts checks its value).
    testTimeout: 20000 * (Number(process.env.BF_TEST_TIME_SCALE) || 1),
    // A file's last step waits for the modules its views are still loading (tests/unit/fresh-file.ts).
    hookTimeout: 20000 * (Number(process.env.BF_TEST_TIME_SCALE) || 1),
  },
});
