// The "Installed" tab of the built bundle against the fake bridge: groups, usage, and the
// clean-up of what no project uses.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { callsOf, launchBrowser, openPage, screenshot, startServer } from "./harness.mjs";

const install = (version, path, managed) => ({
  version,
  path,
  buildNumber: version.split(".").slice(2).join("."),
  platform: "linux",
  isValid: true,
  managed,
  symbolsPresent: null,
});
const pkg = (name, version, extra = {}) => ({
  name,
  version,
  description: `${name} tools`,
  author: "Acme",
  source: "registry",
  compatible: true,
  houdiniCompat: ">=20.5",
  platform: null,
  createdAt: null,
  ...extra,
});
const project = (id, name, houdiniVersion, packageIds) => ({
  id,
  remoteId: null,
  name,
  description: null,
  houdiniVersion,
  platform: null,
  houdiniPath: null,
  scenePath: null,
  hipPath: null,
  envVars: {},
  envVarMethods: {},
  packageIds,
  disabledPackageIds: [],
  disabledEnvVars: [],
  bannerUrl: null,
  splashUrl: null,
  organizationSlug: null,
  includeDefaultPackage: true,
  syncStatus: "local",
  sortOrder: null,
  lastUsed: "2025-01-01T00:00:00Z",
  createdAt: "2025-01-01T00:00:00Z",
  updatedAt: "2025-01-01T00:00:00Z",
});

const responses = {
  get_credentials: { ok: { accessToken: "a", refreshToken: "r", expiresAt: 0, tokenType: "Bearer", user: null } },
  auth_refresh_token: { ok: null },
  user_get_profile: { ok: { id: "u-1", email: "ada@example.com", username: "ada", name: "Ada", avatarUrl: null, bio: null, portfolioUrl: null, isCreator: false, creatorId: null, createdAt: null, updatedAt: null } },
  user_get_library: { ok: [] },
  org_list: { ok: { organizations: [], personalOrg: null } },
  take_recovery_notice: { ok: false },
  report_frontend_error: { ok: null },
  sync_pull_projects: { ok: [] },
  team_project_draft_list: { ok: [] },
  get_projects: { ok: [project("p1", "Shot 010", "21.0", ["acme/tool"])] },
  user_list_team_projects: { ok: [] },
  discover_houdini_installations: {
    ok: [
      install("21.0.440", "/home/ada/.brackenfold/houdini/hfs21.0.440", true),
      install("20.5.410", "/home/ada/.brackenfold/houdini/hfs20.5.410", true),
      install("19.5.9", "/opt/hfs19.5.9", false),
    ],
  },
  zel_list_packages: { ok: [pkg("acme/tool", "1.0.0"), pkg("acme/tool", "1.10.0"), pkg("acme/old", "0.1.0", { source: "local" })] },
  uninstall_houdini_batch: { ok: null },
  zel_remove_package: { ok: null },
  sidefx_get_platform_id: { ok: "linux_x86_64_gcc11.2" },
  get_autostart: { ok: true },
  get_minimize_to_tray: { ok: true },
  get_claude_plugins_discovery: { ok: false },
  get_claude_mcp_plugin: { ok: true },
  get_claude_code_detected: { ok: false },
  get_remote_session_compat: { ok: true },
  "plugin:app|version": { ok: "0.1.0" },
  "plugin:opener|reveal_item_in_dir": { ok: null },
  "plugin:window|is_visible": { ok: true },
  "plugin:window|is_focused": { ok: true },
};

let browser;
let server;
let origin;

before(async () => {
  ({ server, origin } = await startServer());
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

test("the Installed tab shows usage and cleans up only what nothing uses", async () => {
  const { page, errors, close } = await openPage(browser, origin, { responses });
  await page.getByRole("tab", { name: "Installed" }).click();
  const h21 = page.getByTestId("installation-21.0.440");
  await h21.getByText("Used by:").waitFor();
  assert.equal(await h21.getByRole("button", { name: "Shot 010" }).count(), 1);
  assert.equal(await h21.getByText("Unused").count(), 0);
  await page.getByTestId("installation-19.5.9").getByText("Unused").waitFor();
  assert.equal(await page.getByTestId("installation-19.5.9").getByText("Managed").count(), 0);
  await page.getByTestId("package-acme/old").getByText("Unused").waitFor();
  await screenshot(page, "installed-tab");

  // A build's folder opens in the desktop's file manager, which is no Finder here.
  await h21.getByRole("button", { name: /^Actions for Houdini 21\.0\.440/ }).click();
  await page.getByRole("menuitem", { name: "Reveal in file manager" }).click();
  assert.deepEqual(
    (await callsOf(page, "plugin:opener|reveal_item_in_dir")).map((c) => c.args),
    [{ paths: ["/home/ada/.brackenfold/houdini/hfs21.0.440"] }],
  );

  // The clean-up names the managed unused build, never the one installed elsewhere, and the
  // older unpinned package version.
  await page.getByRole("button", { name: "Clean up" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByText("Clean up unused resources?").waitFor();
  const text = await dialog.textContent();
  assert.match(text, /Houdini Installations \(1\)Houdini 20\.5\.410/);
  assert.doesNotMatch(text, /19\.5\.9/);
  assert.match(text, /ZEL Packages \(2\)acme\/tool v1\.0\.0acme\/old v0\.1\.0/);
  await screenshot(page, "installed-cleanup");
  await dialog.getByRole("button", { name: "Clean up" }).click();
  await dialog.getByText("Cleanup complete").waitFor();
  await dialog.getByText("✓ Houdini 20.5.410").waitFor();
  await dialog.waitFor({ state: "detached" });

  assert.deepEqual(
    (await callsOf(page, "uninstall_houdini_batch")).map((c) => c.args),
    [{ paths: ["/home/ada/.brackenfold/houdini/hfs20.5.410"] }],
  );
  assert.deepEqual(
    (await callsOf(page, "zel_remove_package")).map((c) => c.args),
    [
      { packageName: "acme/tool", packageVersion: "1.0.0" },
      { packageName: "acme/old", packageVersion: "0.1.0" },
    ],
  );
  assert.deepEqual(errors, []);
  await close();
});

test("the Installed tab scrolls to its end and fits the main window's smallest size", async () => {
  const many = Array.from({ length: 14 }, (_, i) =>
    install(`20.0.${100 + i}`, `/home/ada/.brackenfold/houdini/a-rather-long-folder-name/hfs20.0.${100 + i}`, true),
  );
  const { page, errors, close } = await openPage(
    browser,
    origin,
    { responses: { ...responses, discover_houdini_installations: { ok: many } } },
    { width: 500, height: 550 },
  );
  await page.getByRole("tab", { name: "Installed" }).click();
  await page.getByTestId("installation-20.0.113").waitFor();
  // As a user scrolls: the wheel over the list reaches the packages section below the rows.
  const end = page.getByTestId("package-acme/old");
  assert.ok((await end.boundingBox()).y > 550);
  await page.mouse.move(250, 300);
  await page.mouse.wheel(0, 5000);
  await page.waitForFunction(() => {
    const row = document.querySelector('[data-testid="package-acme/old"]');
    return row && row.getBoundingClientRect().bottom <= window.innerHeight;
  });
  // Nothing is wider than the panel: long paths are cut, not pushed past the window's edge.
  const panel = page.getByRole("tabpanel");
  const widths = await panel.evaluate((p) => [p.scrollWidth, p.clientWidth, p.querySelector("[data-testid]").getBoundingClientRect().right]);
  assert.ok(widths[0] <= widths[1] && widths[2] <= 500, `panel widths ${widths}`);
  await screenshot(page, "installed-narrow");
  assert.deepEqual(errors, []);
  await close();
});
