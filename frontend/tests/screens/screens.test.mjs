// The screens of the built bundle against a fake bridge, each with a screenshot.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { callsOf, emit, launchBrowser, openPage, screenshot, startServer } from "./harness.mjs";

const profile = {
  id: "u-1",
  email: "ada@example.com",
  username: "ada",
  name: "Ada Lovelace",
  avatarUrl: null,
  bio: null,
  portfolioUrl: null,
  isCreator: false,
  creatorId: null,
  createdAt: null,
  updatedAt: null,
};

const signedIn = {
  get_credentials: { ok: { accessToken: "a", refreshToken: "r", expiresAt: 0, tokenType: "Bearer", user: null } },
  auth_refresh_token: { ok: null },
  user_get_profile: { ok: profile },
  user_get_library: { ok: [] },
  org_list: { ok: { organizations: [{ name: "Studio North", slug: "north", isPersonal: false, role: "OWNER", avatarUrl: null, description: null, memberCount: 3, createdAt: null, updatedAt: null }], personalOrg: null } },
  take_recovery_notice: { ok: false },
  report_frontend_error: { ok: null },
  discover_houdini_installations: { ok: [] },
  sync_pull_projects: { ok: [] },
  team_project_draft_list: { ok: [] },
  get_autostart: { ok: true },
  get_minimize_to_tray: { ok: true },
  get_claude_plugins_discovery: { ok: false },
  get_claude_mcp_plugin: { ok: true },
  get_claude_code_detected: { ok: false },
  get_remote_session_compat: { ok: true },
  "plugin:app|version": { ok: "0.49.3" },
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

describe("main window", () => {
  test("initialising screen while the auth check runs", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: { get_credentials: { hang: true }, take_recovery_notice: { ok: false } },
    });
    await page.getByText("Initializing Brackenfold Desktop...").waitFor();
    await screenshot(page, "initializing");
    assert.deepEqual(errors, []);
    await close();
  });

  test("sign-in screen without stored credentials, with no cloud request", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: { get_credentials: { ok: null }, take_recovery_notice: { ok: false }, report_frontend_error: { ok: null } },
    });
    await page.getByRole("button", { name: "Sign in with Brackenfold" }).waitFor();
    await page.getByText("Sign in to manage your Houdini environments").waitFor();
    assert.equal((await callsOf(page, "auth_refresh_token")).length, 0);
    assert.equal((await callsOf(page, "user_get_profile")).length, 0);
    await screenshot(page, "sign-in");

    // A browser sign-in the service refuses ends with the mapped text in the status bar.
    await page.evaluate(() =>
      window.__fakeBridge.respond("auth_login_initiate", { ok: "https://auth.example/sign-in" }),
    );
    await page.evaluate(() => window.__fakeBridge.respond("plugin:opener|open_url", { ok: null }));
    await page.getByRole("button", { name: "Sign in with Brackenfold" }).click();
    await page.getByText("Signing you in...").waitFor();
    const opened = await callsOf(page, "plugin:opener|open_url");
    assert.deepEqual(opened[0]?.args, { url: "https://auth.example/sign-in" });
    await screenshot(page, "sign-in-waiting");
    await emit(page, "o-auth-error", { code: "rate_limited", description: null });
    const toast = page.getByTestId("status-toast");
    await toast.getByText("Sign in failed").waitFor();
    await page.getByRole("button", { name: "Sign in with Brackenfold" }).waitFor();
    const reports = await callsOf(page, "report_frontend_error");
    assert.ok(
      reports.some(
        (r) =>
          r.args.error.title === "Sign in failed" &&
          r.args.error.message === "Too many sign-in attempts. Please wait a moment and try again.",
      ),
    );
    await screenshot(page, "sign-in-failed");
    assert.deepEqual(errors, []);
    await close();
  });

  test("signed-in shell shows the user, the scope and the tabs", async () => {
    const { page, errors, close } = await openPage(browser, origin, { responses: signedIn });
    await page.getByTestId("user-display-name").getByText("ada").waitFor();
    await page.getByRole("tablist", { name: "Main navigation" }).waitFor();
    const tabs = await page.getByRole("tab").allTextContents();
    assert.deepEqual(tabs, ["Projects", "Packages", "Installed", "Sessions"]);
    await page.getByText("v0.49.3").waitFor();
    await screenshot(page, "signed-in-shell");

    // Switching to the organization adds the Teams tab; arrow keys move between tabs.
    await page.getByRole("button", { name: "Switch organization scope" }).click();
    await page.getByRole("menuitem", { name: "Studio North" }).click();
    await page.getByRole("tab", { name: "Teams" }).waitFor();
    await page.getByRole("tab", { name: "Projects" }).focus();
    await page.keyboard.press("ArrowLeft");
    assert.equal(await page.getByRole("tab", { name: "Sessions" }).getAttribute("aria-selected"), "true");
    await page.getByRole("tab", { name: "Teams" }).click();
    await page.getByRole("button", { name: "Switch organization scope" }).click();
    await page.getByRole("menuitem", { name: "Personal" }).click();
    await page.getByRole("tab", { name: "Projects", selected: true }).waitFor();

    // The right mouse button opens no menu anywhere.
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(prevented, true);
    assert.deepEqual(errors, []);
    await close();
  });

  test("update dialog opens when an update is ready, and Later holds it", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: {
        ...signedIn,
        "plugin:updater|check": { ok: { rid: 7, version: "2.0.0", currentVersion: "0.49.3", body: "Faster launches.\nFixes." } },
        "plugin:updater|download_and_install": { ok: null },
        update_self_supported: { ok: true },
      },
    });
    await page.getByTestId("user-display-name").waitFor();
    await emit(page, "check-for-updates-event", null);
    const dialog = page.getByRole("alertdialog");
    await dialog.getByText("Update ready to install").waitFor();
    await dialog.getByText("Faster launches.").waitFor();
    await dialog.getByText("Restart to start using it.").waitFor();
    await screenshot(page, "update-dialog");
    await dialog.getByRole("button", { name: "Later" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Update ready" }).waitFor();
    assert.deepEqual(errors, []);
    await close();
  });

  test("settings dialog: the tab list beside the content, at its width or the window's, nothing wider than it", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: {
        ...signedIn,
        "plugin:updater|check": { ok: null },
        update_self_supported: { ok: true },
        get_remote_api_config: {
          ok: { enabled: true, port: 18925, running: true, token: "0".repeat(64), baseUrl: "http://127.0.0.1:18925" },
        },
      },
    });
    await page.getByTestId("user-display-name").waitFor();
    for (const [width, expected] of [
      [1100, 768],
      [640, 640 - 32],
      [500, 500 - 32],
    ]) {
      await page.setViewportSize({ width, height: 720 });
      await page.getByRole("button", { name: "User menu" }).click();
      await page.getByRole("menuitem", { name: "Settings" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.getByRole("heading", { name: "Settings" }).waitFor();
      // The dialog grows into place: measure it once its opening animation has ended.
      await dialog.evaluate((element) => Promise.all(element.getAnimations().map((a) => a.finished)));
      const box = await dialog.boundingBox();
      const tabs = await dialog.getByRole("tablist").boundingBox();
      const panel = await dialog.getByRole("tabpanel").boundingBox();
      assert.ok(Math.abs(box.width - expected) <= 1, `dialog width ${box.width} at ${width}`);
      assert.ok(Math.abs(box.height - 720 * 0.8) <= 1, `dialog height ${box.height}`);
      assert.ok(tabs.x + tabs.width <= panel.x, "the tab list sits left of the content");
      assert.ok(panel.y < tabs.y + tabs.height, "side by side, not stacked");
      await screenshot(page, `settings-dialog-${width}`);
      // No tab's content is wider than its pane: long paths and button rows wrap.
      for (const tab of await dialog.getByRole("tab").all()) {
        await tab.click();
        const [scrolled, shown] = await dialog
          .getByRole("tabpanel")
          .evaluate((p) => {
            const pane = p.closest(".overflow-y-auto") ?? p;
            return [pane.scrollWidth, pane.clientWidth];
          });
        assert.ok(scrolled <= shown, `"${await tab.textContent()}" at ${width}: ${scrolled} > ${shown}`);
      }
      await dialog.getByRole("button", { name: "Close" }).click();
      await dialog.waitFor({ state: "detached" });
    }
    assert.deepEqual(errors, []);
    await close();
  });

  test("a profile picture that is not a web address is not shown", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: { ...signedIn, user_get_profile: { ok: { ...profile, avatarUrl: "javascript:alert(1)" } } },
    });
    await page.getByTestId("user-display-name").getByText("ada").waitFor();
    assert.equal(await page.locator("img").count(), 0);
    assert.deepEqual(errors, []);
    await close();
  });

  test("a failing command shows an error notification with Open logs", async () => {
    const responses = { ...signedIn, logs_open: { ok: null } };
    delete responses.get_autostart;
    const { page, errors, close } = await openPage(browser, origin, { responses });
    const toast = page.getByTestId("status-toast");
    await toast.getByText("Failed to sync platform settings").waitFor();
    assert.equal(await toast.getAttribute("role"), "alert");
    await screenshot(page, "error-toast");
    await toast.getByRole("button", { name: "Open logs" }).click();
    assert.equal((await callsOf(page, "logs_open")).length, 1);
    const reports = await callsOf(page, "report_frontend_error");
    assert.ok(reports.some((r) => r.args.error.message === "Command get_autostart not found"));
    assert.deepEqual(errors, []);
    await close();
  });
});

describe("organization out of reach", () => {
  test("teams that fail to load show the failure and the last synced projects, never an empty organization", async () => {
    const offline = { code: "network_error", message: "Couldn't connect to server", status: null, details: null };
    const cached = {
      id: "tp-1", organizationSlug: "north", teamName: "FX", teamSlug: "fx", name: "Smoke Sim", description: null,
      houdiniVersion: "20.5.410", platform: null, houdiniPath: null, scenePath: null, hipPath: null, envVars: {},
      envVarMethods: {}, packageIds: [], bannerUrl: null, splashUrl: null, version: 1, packagesSynced: true,
      packagesSyncError: null, updatedAt: "2025-01-01T00:00:00Z", cachedAt: "2025-01-01T00:00:00Z", includeDefaultPackage: true,
    };
    const { page, errors, close } = await openPage(browser, origin, {
      responses: {
        ...signedIn,
        get_projects: { ok: [] },
        sync_shared_projects: { ok: { projects: [cached], updatedIds: [] } },
        start_background_sync: { ok: null },
        stop_background_sync: { ok: null },
        team_list: { err: offline },
        team_list_my_projects: { err: offline },
      },
    });
    await page.getByRole("button", { name: "Switch organization scope" }).click();
    await page.getByRole("menuitem", { name: "Studio North" }).click();
    const alert = page.getByRole("alert").filter({ hasText: "Couldn't load teams" });
    await alert.getByText("Couldn't connect to server").waitFor();
    await page.locator('[data-project-card][aria-label="Smoke Sim"]').waitFor();
    assert.equal(await page.getByText("Create a team first").count(), 0);
    await screenshot(page, "organization-offline-projects");

    await page.getByRole("tab", { name: "Teams" }).click();
    await page.getByRole("alert").filter({ hasText: "Couldn't load teams" }).waitFor();
    assert.equal(await page.getByText("No teams").count(), 0);
    assert.deepEqual(errors, []);
    await close();
  });
});

describe("organization whose teams are still loading", () => {
  test("an organization without projects stays loading until its teams are in, instead of telling the user to create a team", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: {
        ...signedIn,
        get_projects: { ok: [] },
        sync_shared_projects: { ok: { projects: [], updatedIds: [] } },
        start_background_sync: { ok: null },
        stop_background_sync: { ok: null },
        team_list: { hang: true },
        team_list_my_projects: { ok: [] },
      },
    });
    await page.getByRole("button", { name: "Switch organization scope" }).click();
    await page.getByRole("menuitem", { name: "Studio North" }).click();
    await page.getByRole("tab", { name: "Teams" }).waitFor();
    await page.waitForFunction(() => window.__fakeBridge.calls.some((c) => c.cmd === "team_list_my_projects"));
    // The team projects have answered (none); the teams never do.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    await page.getByRole("status", { name: "Loading projects" }).waitFor();
    assert.equal(await page.getByText("Create a team first").count(), 0);
    assert.deepEqual(errors, []);
    await close();
  });
});

describe("sessions tab", () => {
  // Times are taken when the test opens its page: the suite can start minutes before.
  const sessionsNow = () => {
    const base = {
      launchNonce: "n",
      projectId: "p",
      activity: null,
      source: "spawned",
      startedAt: new Date(Date.now() - 125000).toISOString(),
      lastHeartbeat: new Date(Date.now() - 4000).toISOString(),
      exit: null,
      useDevOverrides: false,
    };
    return [
      { ...base, sessionId: "s1", pid: 4242, port: 9100, state: "running", hipFile: "/shots/forest/shot_010.hipnc", projectName: "Forest", activity: "cooking sim" },
      { ...base, sessionId: "s2", pid: 77, port: null, state: "starting", hipFile: null, projectName: null, source: "adopted", customName: "Lighting pass" },
      { ...base, sessionId: "s3", pid: null, port: null, state: "crashed", hipFile: "/tmp/untitled.hip", projectName: "Canyon", exit: { code: -11, kind: "crash", at: base.startedAt } },
    ];
  };

  test("rows show state, scene and vitals, with the actions their state allows", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: { ...signedIn, sessions_list: { ok: sessionsNow() } },
    });
    await page.getByRole("tab", { name: "Sessions" }).click();
    await page.getByText("3 sessions").waitFor();
    const rows = page.locator("li[data-session-id]");
    const running = rows.nth(0);
    await running.getByText("Forest (shot_010)").waitFor();
    await running.getByText("Running").waitFor();
    await running.getByText("· cooking sim").waitFor();
    assert.ok((await running.textContent()).includes("up 2m ago"));
    const adopted = rows.nth(1);
    await adopted.getByText("Lighting pass").waitFor();
    await adopted.getByText("Unknown project", { exact: true }).waitFor();
    await adopted.getByText("Connected").waitFor();
    await adopted.getByText("No scene loaded").waitFor();
    assert.equal(await adopted.getByRole("button", { name: "Python console" }).count(), 0);
    const crashed = rows.nth(2);
    await crashed.getByText("Canyon", { exact: true }).waitFor();
    await crashed.getByText("· exit: crash").waitFor();
    const labels = await crashed.getByRole("button").evaluateAll((b) => b.map((x) => x.getAttribute("aria-label")).filter(Boolean));
    assert.deepEqual(labels, ["Recover autosave", "Restart (relaunch Houdini)"]);
    await running.getByRole("button", { name: "Python console" }).click();
    await running.getByPlaceholder("hou.node('/obj').createNode('geo')   —   Cmd/Ctrl+Enter to run").waitFor();
    await screenshot(page, "sessions-tab");

    await running.getByRole("button", { name: "Stop Houdini" }).click();
    const dialog = page.getByRole("alertdialog");
    await dialog.getByText("Stop this Houdini session?").waitFor();
    await screenshot(page, "sessions-stop-dialog");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    assert.equal((await callsOf(page, "sessions_kill")).length, 0);
    assert.deepEqual(errors, []);
    await close();
  });

  test("a long list scrolls to its last session in the smallest main window", async () => {
    const one = sessionsNow()[0];
    const many = Array.from({ length: 12 }, (_, i) => ({ ...one, sessionId: `s${i}`, pid: 100 + i, projectName: `Shot ${i}` }));
    const { page, errors, close } = await openPage(
      browser,
      origin,
      { responses: { ...signedIn, sessions_list: { ok: many } } },
      { width: 500, height: 550 },
    );
    await page.getByRole("tab", { name: "Sessions" }).click();
    await page.getByText("12 sessions").waitFor();
    const last = page.locator('li[data-session-id="s11"]');
    assert.ok((await last.boundingBox()).y > 550);
    await page.mouse.move(250, 300);
    await page.mouse.wheel(0, 5000);
    await page.waitForFunction(() => {
      const row = document.querySelector('li[data-session-id="s11"]');
      return row && row.getBoundingClientRect().bottom <= window.innerHeight;
    });
    assert.deepEqual(errors, []);
    await close();
  });

  test("at the main window's default width a row with two badges keeps its whole title", async () => {
    const one = { ...sessionsNow()[0], state: "unresponsive", source: "adopted", activity: null };
    const { page, errors, close } = await openPage(
      browser,
      origin,
      { responses: { ...signedIn, sessions_list: { ok: [one] } } },
      { width: 500, height: 750 },
    );
    await page.getByRole("tab", { name: "Sessions" }).click();
    const title = page.locator("li[data-session-id] button", { hasText: "Forest (shot_010)" });
    await title.waitFor();
    assert.deepEqual(await title.evaluate((b) => [b.scrollWidth <= b.clientWidth, b.clientWidth > 0]), [true, true]);
    await screenshot(page, "sessions-default-width");
    assert.deepEqual(errors, []);
    await close();
  });

  test("with no session it says how to start one", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      responses: { ...signedIn, sessions_list: { ok: [] } },
    });
    await page.getByRole("tab", { name: "Sessions" }).click();
    await page.getByText("No active Houdini sessions").waitFor();
    await page.getByText("0 sessions").waitFor();
    await screenshot(page, "sessions-empty");
    assert.deepEqual(errors, []);
    await close();
  });
});

describe("secondary windows", () => {
  test("logs window shows the log tail", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      label: "logs",
      responses: {
        read_app_log: { ok: "2024-01-01 INFO brackenfold started\n<b>not bold</b>\n" },
        dev_build_snapshot: { ok: { start: null, lines: [], outcome: null, launchError: null } },
      },
    });
    await page.getByText("brackenfold started").waitFor();
    // Log text is text, never markup.
    assert.equal(await page.locator("[data-testid=app-log] b").count(), 0);
    await screenshot(page, "logs-window");
    assert.deepEqual(errors, []);
    await close();
  });

  test("logs window says it is loading until the first read answers", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      label: "logs",
      responses: {
        read_app_log: { hang: true },
        dev_build_snapshot: { ok: { start: null, lines: [], outcome: null, launchError: null } },
      },
    });
    const log = page.getByTestId("app-log");
    await log.getByText("Loading log…").waitFor();
    assert.equal(await log.getAttribute("aria-busy"), "true");
    assert.deepEqual(errors, []);
    await close();
  });

  test("logs window opened during a build replays it on the Build tab", async () => {
    const { page, errors, close } = await openPage(browser, origin, {
      label: "logs",
      responses: {
        read_app_log: { ok: "" },
        dev_build_snapshot: {
          ok: {
            start: { packages: 2, profile: "debug", seq: 1 },
            lines: [
              { stream: "info", text: "acme/tools: cmake --build", seq: 2 },
              { stream: "stderr", text: "warning: unused variable", seq: 3 },
            ],
            outcome: null,
            launchError: null,
          },
        },
      },
    });
    await page.getByRole("tab", { name: "Build", selected: true }).waitFor();
    await page.getByText("Building · debug").waitFor();
    await page.locator(".xterm-rows").getByText("warning: unused variable").waitFor();
    await emit(page, "dev-build-outcome", { ran: true, success: false, packagesBuilt: 1, failedPackage: "acme/tools", logPath: null, seq: 4 });
    await page.getByText("Failed", { exact: true }).waitFor();
    await page.locator(".xterm-rows").getByText("Build FAILED in acme/tools.").waitFor();
    await screenshot(page, "logs-window-build");
    await page.getByRole("tab", { name: "App" }).click();
    await page.getByText("No log output yet.").waitFor();
    assert.deepEqual(errors, []);
    await close();
  });

  test("cropper window waits for an image", async () => {
    const { page, errors, close } = await openPage(browser, origin, { label: "cropper", responses: {} });
    await page.getByText("Waiting for image…").waitFor();
    assert.equal(await page.getByRole("button", { name: "Save banner" }).isDisabled(), true);
    await screenshot(page, "cropper-waiting");
    assert.deepEqual(errors, []);
    await close();
  });

  test("cropper window crops an opened image and answers the request once", async () => {
    const png =
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACgAAAAICAIAAAAEMCoMAAAAGElEQVR4nGM4ISc3IIhh1OJRi0ctphYCAHBRRRCjBtIrAAAAAElFTkSuQmCC";
    const { page, errors, close } = await openPage(browser, origin, {
      label: "cropper",
      responses: { read_image_as_data_url: { ok: png }, cropper_close: { ok: null } },
    });
    await page.getByText("Waiting for image…").waitFor();
    await page.evaluate(() => {
      window.__results = [];
      window.__BF_BRIDGE__.listen("cropper-result-event", (e) => window.__results.push(e.payload));
    });
    await emit(page, "cropper-open-event", { requestId: "r-1", filePath: "/p/Banner.PNG", fileName: "Banner.PNG", aspect: 0 });
    const save = page.getByRole("button", { name: "Save banner" });
    await page.waitForFunction(() => !document.querySelector("button:disabled[class]")?.textContent?.includes("Save banner"));
    await screenshot(page, "cropper-image");
    await save.click();
    await page.waitForFunction(() => window.__results.length > 0);
    const [result] = await page.evaluate(() => window.__results);
    assert.equal(result.requestId, "r-1");
    assert.equal(result.fileName, "Banner.PNG");
    // An upper-case PNG extension still encodes as PNG.
    assert.ok(Buffer.from(result.base64, "base64").subarray(1, 4).toString() === "PNG");
    assert.equal((await callsOf(page, "cropper_close")).length, 1);
    await page.getByText("Waiting for image…").waitFor();
    assert.equal(await page.evaluate(() => window.__results.length), 1);
    assert.deepEqual(errors, []);
    await close();
  });
});
