// Serves the built bundle on loopback, drives Debian's Chromium through playwright-core, and
// opens pages with the fake bridge in place. Screenshots go to BF_SCREENSHOT_DIR.
import { createReadStream, existsSync, mkdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = fileURLToPath(new URL(".", import.meta.url));
export const distDir = resolve(process.env.BF_FRONTEND_DIST ?? join(here, "../../dist"));
export const screenshotDir = resolve(process.env.BF_SCREENSHOT_DIR ?? join(here, "../../.screenshots"));
const chromiumPath = process.env.BF_CHROMIUM ?? "/usr/bin/chromium";
// Waits for the page grow with BF_TEST_TIME_SCALE (default 1), as the other tests' do.
const scaleText = process.env.BF_TEST_TIME_SCALE ?? "";
if (scaleText !== "" && !(/^[0-9]+(\.[0-9]+)?$/.test(scaleText) && Number(scaleText) > 0)) {
  throw new Error(`BF_TEST_TIME_SCALE must be a positive number, not "${scaleText}"`);
}
const kWaitMs = 30000 * (scaleText === "" ? 1 : Number(scaleText));

const kTypes = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

/** A static server with the program's fallback: unknown paths get the application page. */
export function startServer() {
  if (!existsSync(join(distDir, "index.html"))) throw new Error(`no bundle in ${distDir}`);
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    let file = resolve(distDir, "." + path);
    if (!file.startsWith(distDir) || !existsSync(file) || statSync(file).isDirectory()) {
      file = join(distDir, "index.html");
    }
    response.writeHead(200, { "content-type": kTypes[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  return new Promise((done) => {
    server.listen(0, "127.0.0.1", () => done({ server, origin: `http://127.0.0.1:${server.address().port}` }));
  });
}

export function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath, args: ["--disable-gpu", "--no-sandbox"] });
}

const bridgeScript = join(here, "fake-bridge.js");

/** Opens the page as a window with the given label and scripted command answers; `viewport`
 * (default 1100×720) sizes the window. */
export async function openPage(browser, origin, config, viewport = { width: 1100, height: 720 }) {
  const context = await browser.newContext({ viewport });
  context.setDefaultTimeout(kWaitMs);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.addInitScript((c) => {
    window.__BF_FAKE_CONFIG__ = c;
  }, config);
  await page.addInitScript({ path: bridgeScript });
  await page.goto(origin + "/", { waitUntil: "domcontentloaded" });
  return { page, errors, close: () => context.close() };
}

export async function screenshot(page, name) {
  mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: join(screenshotDir, `${name}.png`) });
}

export function callsOf(page, command) {
  return page.evaluate((cmd) => window.__fakeBridge.calls.filter((c) => c.cmd === cmd), command);
}

export function emit(page, event, payload) {
  return page.evaluate(([e, p]) => window.__fakeBridge.emit(e, p), [event, payload]);
}
