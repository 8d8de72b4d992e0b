// The Packages tab and a release from its Creator section, against a fake bridge.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { callsOf, emit, launchBrowser, openPage, screenshot, startServer } from "./harness.mjs";

const profile = {
  id: "u-1", email: "ada@example.com", username: "ada", name: "Ada", avatarUrl: null, bio: null,
  portfolioUrl: null, isCreator: true, creatorId: "c-1", createdAt: null, updatedAt: null,
};
const creatorPackage = (path, title, status = "PUBLISHED") => ({
  path, title, status, shortDescription: `${title} tools`, richDescription: null, createdAt: null,
  updatedAt: null, thumbnailUrl: null,
});
const project = {
  id: "p-1", remoteId: null, name: "Shot 010", description: null, houdiniVersion: "21.0.440",
  platform: null, houdiniPath: null, scenePath: null, hipPath: null, envVars: {}, packageIds: ["acme/tool@1.2.0"],
  bannerUrl: null, splashUrl: null, organizationSlug: null, syncStatus: "local", lastUsed: "2024-01-01T00:00:00Z",
  createdAt: "2024-01-01T00:00:00Z", updatedAt: "2024-01-01T00:00:00Z",
};
const link = { name: "acme/tool", targetId: "p-1", path: "/work/tool", createdAt: "2024-01-01T00:00:00Z" };
const now = new Date().toISOString();
const versions = [
  { id: "v2", versionNumber: "1.1.0", isActive: true, changelog: null, houdiniMinVersion: null, houdiniMaxVersion: null, createdAt: now },
  { id: "v1", versionNumber: "1.0.0", isActive: false, changelog: null, houdiniMinVersion: null, houdiniMaxVersion: null, createdAt: "2020-01-01T00:00:00Z" },
];

const responses = {
  get_credentials: { ok: { accessToken: "", refreshToken: "", expiresAt: 0, tokenType: "Bearer", user: null } },
  auth_refresh_token: { ok: null },
  user_get_profile: { ok: profile },
  user_get_library: { ok: [{ path: "brackenfold/brackenfold", packageTitle: "Brackenfold", creatorName: null, licenseType: "free", purchasedAt: null, isCreatorOwned: null, thumbnailUrl: null }] },
  org_list: { ok: { organizations: [], personalOrg: null } },
  take_recovery_notice: { ok: false },
  report_frontend_error: { ok: null },
  discover_houdini_installations: { ok: [] },
  sync_pull_projects: { ok: [project] },
  get_projects: { ok: [project] },
  team_project_draft_list: { ok: [] },
  user_list_team_projects: { ok: [] },
  creator_list_packages: { ok: [creatorPackage("acme/tool", "Tool")] },
  list_all_dev_packages: { ok: [link, { ...link, name: "local/scratch", path: "/work/scratch" }] },
  list_dev_packages: { ok: [link] },
  zel_list_packages: { ok: [{ name: "acme/tool", version: "1.2.0", description: null, author: null, source: "registry", compatible: true, houdiniCompat: null, platform: null, createdAt: null }] },
  creator_list_package_versions: { ok: versions },
  zel_read_package_manifest: { ok: { path: "acme/tool", name: "Tool", version: "1.2.0", description: "Rigging tools", houdiniMin: "20.5", houdiniMax: null } },
  list_storage: { ok: [{ id: "st-1", type: "S3", name: "Release bucket", endpointUrl: null, bucket: null, region: null, pathPrefix: null, publicUrlBase: null, providerUsername: null, createdAt: null, updatedAt: null }] },
  "plugin:app|version": { ok: "0.1.0" },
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

describe("packages tab", () => {
  test("groups, detail page and a release with progress", async () => {
    const { page, errors, close } = await openPage(browser, origin, { responses });
    await page.getByRole("tab", { name: "Packages" }).click();
    const cards = page.locator("[data-package-card]");
    await cards.first().waitFor();
    assert.deepEqual(await cards.evaluateAll((all) => all.map((c) => c.dataset.packageCard)), [
      "local/scratch",
      "Tool",
      "Brackenfold",
    ]);
    const tool = page.locator("[data-package-card='Tool']");
    assert.match(await tool.innerText(), /PUBLISHED[\s\S]*Creator[\s\S]*Dev/);
    assert.match(await page.locator("[data-package-card='Brackenfold']").innerText(), /free[\s\S]*Default/);
    await screenshot(page, "packages-list");

    await page.getByLabel("Filter packages").fill("scr");
    assert.equal(await cards.count(), 1);
    await page.getByLabel("Filter packages").fill("nothing");
    await page.getByText("No packages match your filter.").waitFor();
    await page.getByLabel("Filter packages").fill("");

    await tool.click();
    await page.getByText("Used in Projects").waitFor();
    await page.locator("[data-usage-row='Shot 010']").getByText("/work/tool").waitFor();
    await page.locator("[data-version='1.1.0']").getByText("latest").waitFor();
    await page.locator("[data-version='1.0.0']").getByText("yanked").waitFor();
    assert.equal(await page.locator("[data-version='1.0.0'] [aria-label='Delete version']").count(), 0);
    assert.equal(await page.locator("[data-version='1.1.0'] [aria-label='Delete version']").count(), 1);
    await screenshot(page, "package-detail");

    // The manifest's version is already published: the dialog says so and waits for a bump.
    await page.getByRole("button", { name: "Release" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("Upload Destination").waitFor();
    await page.evaluate(() =>
      window.__fakeBridge.respond("creator_list_package_versions", {
        ok: [{ id: "v3", versionNumber: "1.2.0", isActive: true, changelog: null, houdiniMinVersion: null, houdiniMaxVersion: null, createdAt: "2024-01-01T00:00:00Z" }],
      }),
    );
    await dialog.getByRole("button", { name: "Close" }).first().click();
    await page.getByRole("button", { name: "Release" }).click();
    await dialog.getByText("Version v1.2.0 already exists").waitFor();
    assert.equal(await dialog.getByRole("button", { name: "Release", exact: true }).isDisabled(), true);
    await dialog.getByRole("button", { name: "Close" }).first().click();

    await page.evaluate(() => {
      const bridge = window.__fakeBridge;
      bridge.respond("creator_list_package_versions", { ok: [] });
      bridge.respond("zel_pack_package", {
        ok: { archivePath: "/archives/tool.zip", sha256: "ab", signature: "sig", keyId: "k1", name: "acme/tool", version: "1.2.0", sizeBytes: 2097152 },
      });
      bridge.respond("upload_to_storage", { hang: true });
      bridge.respond("creator_register_version", { ok: null });
    });
    await page.getByRole("button", { name: "Release" }).click();
    await dialog.getByRole("button", { name: "Release", exact: true }).click();
    await dialog.getByText("Pack package (2.0 MB)").waitFor();
    await emit(page, "upload-progress-event", { sentBytes: 1048576, totalBytes: 2097152 });
    await dialog.getByText("Upload to Release bucket — 1.0 MB / 2.0 MB").waitFor();
    await screenshot(page, "release-uploading");
    const uploads = await callsOf(page, "upload_to_storage");
    assert.deepEqual(uploads[0].args, { storageId: "st-1", archivePath: "/archives/tool.zip", filename: "acme-tool-1.2.0.zip" });

    await close();
    assert.deepEqual(errors, []);
  });

  test("a failed upload retries without packing again and registers with the pack's digest", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: {
        ...responses,
        creator_list_package_versions: { ok: [] },
        zel_pack_package: { ok: { archivePath: "/archives/tool.zip", sha256: "ab", signature: "sig", keyId: "k1", name: "acme/tool", version: "1.2.0", sizeBytes: 104857601 } },
        upload_to_storage: { err: { code: "payload_too_large", message: "Storage rejected the upload as too large: no", status: 413, details: { kind: "payload_too_large", sizeBytes: 104857601, maxBytes: null } } },
        creator_register_version: { ok: null },
      },
    });
    await page.getByRole("tab", { name: "Packages" }).click();
    await page.locator("[data-package-card='Tool']").click();
    await page.getByRole("button", { name: "Release" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("button", { name: "Release", exact: true }).click();
    await dialog.getByText("Archive is 100.0 MB — larger than usual").waitFor();
    await dialog.getByRole("button", { name: "Upload anyway" }).click();
    await dialog.getByText("Storage rejected the upload as too large (100.0 MB)").waitFor();
    await screenshot(page, "release-too-large");
    await page.evaluate(() =>
      window.__fakeBridge.respond("upload_to_storage", { ok: { url: "https://cdn.example/t.zip", bucket: "b", key: "k" } }),
    );
    await dialog.getByRole("button", { name: "Retry" }).click();
    await dialog.getByText("Released v1.2.0").waitFor();
    assert.equal((await callsOf(page, "zel_pack_package")).length, 1);
    const registered = await callsOf(page, "creator_register_version");
    assert.deepEqual(registered[0].args.request, {
      packagePath: "acme/tool", versionNumber: "1.2.0", archiveUrl: "https://cdn.example/t.zip", sha256: "ab",
      signature: "sig", keyId: "k1", changelog: null, houdiniMin: "20.5", houdiniMax: null,
    });
    await page.getByText("Released acme/tool v1.2.0").waitFor();
    await screenshot(page, "release-done");
    await close();
    assert.deepEqual(errors, []);
  });
});
