// The main window's start-up against a scripted bridge: the gate, the signed-in start list,
// the sign-out reset and the signed-in events.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import { scaled } from "./time-scale";
import { MainWindowApp } from "../../src/app/MainWindowApp";
import { beginMainWindowStartup } from "../../src/app/use-main-window-startup";
import { loadPopupParts } from "../../src/components/ui/popup-code";
import { useAuthStore } from "../../src/stores/auth";
import { useCreatorStore } from "../../src/stores/creator";
import { primeProjects, useProjectsStore } from "../../src/stores/projects";
import { useScopeStore } from "../../src/stores/scope";
import { useToastStore } from "../../src/stores/toast";
import { stopUpdateTimer } from "../../src/stores/update";
import { storedCredentials } from "./stored-credentials";

const authInitial = useAuthStore.getState();
const profile = { id: "u1", email: "ada@example.com", username: "ada", name: null, avatarUrl: null, isCreator: false };
// As the program stores them: with the user the sign-in was made as.
const credentials = storedCredentials("ada@example.com", "ada");
const startList = [
  "discover_houdini_installations",
  "user_get_library",
  "org_list",
  "sync_pull_projects",
  "team_project_draft_list",
  "get_autostart",
];

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  useAuthStore.setState(authInitial, true);
  useProjectsStore.getState().reset();
  useToastStore.getState().dismiss();
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    .answer("take_recovery_notice", false)
    .answer("get_credentials", credentials)
    .answer("auth_refresh_token", null)
    .answer("user_get_profile", profile)
    .answer("user_get_library", [])
    .answer("org_list", { organizations: [], personalOrg: null })
    .answer("discover_houdini_installations", [])
    .answer("sync_pull_projects", [])
    .answer("team_project_draft_list", [])
    .answer("clear_credentials", null)
    .answer("stop_background_sync", null);
  for (const get of ["get_autostart", "get_minimize_to_tray", "get_claude_plugins_discovery", "get_claude_mcp_plugin", "get_claude_code_detected", "get_remote_session_compat"])
    bridge.answer(get, true);
});
afterEach(() => {
  cleanup();
  stopUpdateTimer();
  uninstallBridge();
  localStorage.clear();
});

async function mount() {
  bridge.install();
  render(<MainWindowApp />);
  await act(async () => {
    for (let i = 0; i < 10; i++) await flush();
  });
}

describe("start-up", () => {
  test("without stored credentials the sign-in screen follows, with no cloud request", async () => {
    bridge.answer("get_credentials", null);
    await mount();
    expect(screen.getByText("Sign in with Brackenfold")).toBeTruthy();
    expect(bridge.called("auth_refresh_token")).toHaveLength(0);
    expect(bridge.called("discover_houdini_installations")).toHaveLength(0);
    expect(document.documentElement.classList.contains("dark")).toBe(true);
  });

  test("signed in: the shell and the whole start list; signing out and in runs it again", async () => {
    await mount();
    expect(screen.getByTestId("user-display-name").textContent).toBe("ada");
    for (const command of startList) expect(bridge.called(command), command).toHaveLength(1);

    useScopeStore.setState({ scope: { kind: "organization", slug: "gone" } });
    await act(() => useAuthStore.getState().logout());
    expect(screen.getByText("Sign in with Brackenfold")).toBeTruthy();
    expect(useScopeStore.getState().scope).toEqual({ kind: "personal" });

    await act(async () => {
      useAuthStore.setState({ isAuthenticated: true, profile: profile as never });
      for (let i = 0; i < 10; i++) await flush();
    });
    for (const command of startList) expect(bridge.called(command), command).toHaveLength(2);
  });

  test("a sign-in the browser completes after a Cancel takes the window to the shell", async () => {
    bridge.answer("get_credentials", null);
    await mount();
    expect(screen.getByText("Sign in with Brackenfold")).toBeTruthy();
    // The page was reloaded by Cancel: no login waits, yet the native side completes the sign-in.
    await act(async () => {
      bridge.emit("auth-success-event", null);
      for (let i = 0; i < 10; i++) await flush();
    });
    expect(screen.getByTestId("user-display-name").textContent).toBe("ada");
    expect(bridge.called("user_get_profile").length).toBeGreaterThan(0);
  });

  test("a window that does not paint (hidden in the tray) still runs the start list", async () => {
    vi.spyOn(window, "requestAnimationFrame").mockImplementation(() => 0);
    await mount();
    expect(screen.getByTestId("user-display-name").textContent).toBe("ada");
    await vi.waitFor(() => expect(bridge.called("sync_pull_projects")).toHaveLength(1), { timeout: scaled(5000) });
    for (const command of startList) expect(bridge.called(command), command).toHaveLength(1);
  });

  test("the recovery notice shows once", async () => {
    bridge.answer("take_recovery_notice", true);
    await mount();
    expect(useToastStore.getState().current).toMatchObject({ type: "warning", message: "Local data was reset" });
    expect(bridge.called("take_recovery_notice")).toHaveLength(1);
  });

  test("a check started before the first render is the one the mount waits for", async () => {
    bridge.install();
    beginMainWindowStartup();
    expect(bridge.called("get_credentials")).toHaveLength(1);
    await mount();
    expect(screen.getByTestId("user-display-name").textContent).toBe("ada");
    expect(bridge.called("get_credentials")).toHaveLength(1);
    expect(bridge.called("take_recovery_notice")).toHaveLength(1);
  });

  test("the reads sent as the script starts are the ones the start-up takes over", async () => {
    bridge.answer("get_projects", []).install();
    vi.resetModules();
    await import("../../src/app/early-reads");
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["get_credentials", "get_projects", "take_recovery_notice"]);
    const fresh = await import("../../src/app/use-main-window-startup");
    const { useAuthStore: freshAuth } = await import("../../src/stores/auth");
    fresh.beginMainWindowStartup();
    await vi.waitFor(() => expect(freshAuth.getState().isAuthenticated).toBe(true), { timeout: scaled(5000) });
    for (const command of ["get_credentials", "get_projects", "take_recovery_notice"])
      expect(bridge.called(command), command).toHaveLength(1);
  });

  test("the program hears once that the first settled screen was painted", async () => {
    let answerCredentials!: (value: unknown) => void;
    bridge.answer("get_credentials", () => new Promise((resolve) => (answerCredentials = resolve)));
    await mount();
    expect(screen.getByText("Initializing Brackenfold Desktop...")).toBeTruthy();
    expect(bridge.shownNotices).toBe(0);
    await act(async () => {
      answerCredentials(credentials);
      for (let i = 0; i < 10; i++) await flush();
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    expect(screen.getByTestId("user-display-name").textContent).toBe("ada");
    expect(bridge.shownNotices).toBe(1);
  });

  test("a start from stored credentials sends each of its commands once", async () => {
    bridge.answer("get_projects", [{ id: "p1", name: "Ocean", packageIds: [] }]);
    for (const [command, value] of [
      ["sessions_list", []],
      ["list_project_houdini_editions", {}],
      ["list_all_dev_packages", []],
      ["list_debug_build_projects", []],
      ["plugin:app|version", "1.0.0"],
      ["plugin:window|is_visible", true],
      ["plugin:window|is_focused", true],
    ] as const)
      bridge.answer(command, value);
    await mount();
    await vi.waitFor(() => expect(bridge.called("sync_pull_projects")).toHaveLength(1), { timeout: scaled(5000) });
    await act(async () => {
      for (let i = 0; i < 10; i++) await flush();
    });
    const sent = bridge.calls.map((c) => c.cmd).filter((c) => !c.startsWith("plugin:event|"));
    const repeated = sent.filter((command, index) => sent.indexOf(command) !== index);
    expect(repeated).toEqual([]);
    for (const command of ["get_credentials", "get_projects", "auth_refresh_token", "user_get_profile", "sync_pull_projects"])
      expect(sent, command).toContain(command);
  });

  test("the shell opens on what is stored, listing the projects, before the service answers", async () => {
    let renew!: (value: unknown) => void;
    bridge
      .answer("auth_refresh_token", () => new Promise((resolve) => (renew = resolve)))
      .answer("get_projects", [{ id: "p1", name: "Ocean", packageIds: [] }])
      .answer("sync_pull_projects", () => new Promise(() => undefined));
    // Whatever the list shows on its way to the stored projects: no skeleton, no empty state.
    const seen = new Set<string>();
    const watch = new MutationObserver(() => {
      if (screen.queryByRole("status", { name: "Loading projects" })) seen.add("loading");
      if (screen.queryByText("No projects yet")) seen.add("empty");
    });
    watch.observe(document.body, { childList: true, subtree: true });
    await mount();
    expect(screen.getByTestId("user-display-name").textContent).toBe("ada");
    expect(screen.getByRole("button", { name: "Ocean" })).toBeTruthy();
    expect(bridge.called("user_get_profile")).toHaveLength(0);
    expect(bridge.called("sync_pull_projects")).toHaveLength(0);

    await act(async () => {
      renew(null);
      for (let i = 0; i < 10; i++) await flush();
    });
    watch.disconnect();
    expect(bridge.called("user_get_profile")).toHaveLength(1);
    expect(bridge.called("sync_pull_projects")).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Ocean" })).toBeTruthy();
    expect([...seen]).toEqual([]);
  });

  test("stored credentials the service refuses sign the window out before it asks the service anything else", async () => {
    bridge
      .answer("get_projects", [{ id: "p1", name: "Ocean", packageIds: [] }])
      .reject("auth_refresh_token", { code: "unauthorized", message: "Not authenticated" });
    await mount();
    expect(screen.getByText("Sign in with Brackenfold")).toBeTruthy();
    expect(bridge.called("clear_credentials")).toHaveLength(1);
    expect(useProjectsStore.getState().projects).toEqual([]);
    for (const command of ["user_get_profile", "user_get_library", "org_list", "sync_pull_projects"])
      expect(bridge.called(command), command).toHaveLength(0);
  });

  test("a list read at start that lands after the pull leaves the pulled list", async () => {
    let answerRead!: (value: unknown) => void;
    bridge.answer("get_projects", () => new Promise((resolve) => (answerRead = resolve)));
    bridge.install();
    primeProjects();
    useProjectsStore.setState({ projects: [] });
    bridge.answer("sync_pull_projects", [{ id: "pulled", name: "Pulled" }]);
    await act(() => useProjectsStore.getState().syncPull());
    answerRead([{ id: "stale", name: "Stale" }]);
    await act(flush);
    expect(useProjectsStore.getState().projects.map((p) => p.id)).toEqual(["pulled"]);
    // The tab's next fetch asks again rather than taking the stale read.
    bridge.answer("get_projects", [{ id: "pulled", name: "Pulled" }]);
    await act(() => useProjectsStore.getState().fetchProjects());
    expect(bridge.called("get_projects")).toHaveLength(2);
  });

  test("a failing auth check ends on the sign-in screen", async () => {
    bridge.reject("get_credentials", "Command get_credentials not found");
    await mount();
    expect(screen.getByText("Sign in with Brackenfold")).toBeTruthy();
  });
});

describe("the header's menus", () => {
  // As once the first screen is up; a press before the menus' code has loaded is
  // popup-first-use.test.tsx's.
  beforeAll(() => loadPopupParts());
  test.each([
    ["User menu", "Log out"],
    ["Switch organization scope", "Personal"],
  ])("%s opens at the first press and at the keyboard's first use", async (trigger, item) => {
    await mount();
    fireEvent.pointerDown(screen.getByRole("button", { name: trigger }), { button: 0 });
    expect(screen.getByRole("menuitem", { name: item })).toBeTruthy();
    cleanup();

    await mount();
    act(() => screen.getByRole("button", { name: trigger }).focus());
    const full = screen.getByRole("button", { name: trigger });
    expect(document.activeElement).toBe(full);
    fireEvent.keyDown(full, { key: "ArrowDown" });
    expect(screen.getByRole("menuitem", { name: item })).toBeTruthy();
  });
});

describe("signed-in events", () => {
  test("a reconciled cache with no reset team projects shows nothing and pulls nothing", async () => {
    await mount();
    useToastStore.getState().dismiss();
    act(() => bridge.emit("zel-cache-reconciled-event", { teamProjectsReset: 0 }));
    expect(useToastStore.getState().current).toBeNull();
    expect(bridge.called("sync_pull_projects")).toHaveLength(1);
    await act(async () => {
      bridge.emit("zel-cache-reconciled-event", { teamProjectsReset: 2 });
      await flush();
    });
    expect(useToastStore.getState().current).toMatchObject({ type: "info", message: "Package cache was rebuilt" });
    expect(bridge.called("sync_pull_projects")).toHaveLength(2);
  });

  test("projects changed elsewhere (the remote API, the tray) are listed again at once", async () => {
    await mount();
    const before = bridge.called("get_projects").length;
    bridge.answer("get_projects", [{ id: "p-rain", name: "Rain", houdiniVersion: "20.5.410", packageIds: [], syncStatus: "local" }]);
    await act(async () => {
      bridge.emit("projects-changed-event", null);
      for (let i = 0; i < 5; i++) await flush();
    });
    expect(bridge.called("get_projects").length).toBe(before + 1);
    expect(useProjectsStore.getState().projects.map((p) => p.name)).toEqual(["Rain"]);
  });

  test("a project's dev links changed elsewhere (the remote API) are read again at once", async () => {
    const link = { name: "acme/tool", targetId: "p-rain", path: "/dev/tool", createdAt: "2026-01-01T00:00:00Z" };
    bridge.answer("list_dev_packages", [link]).answer("list_all_dev_packages", [link]);
    await mount();
    await act(async () => {
      bridge.emit("dev-packages-changed-event", { targetId: "p-rain" });
      for (let i = 0; i < 5; i++) await flush();
    });
    expect(bridge.called("list_dev_packages").map((c) => c.args)).toEqual([{ targetId: "p-rain" }]);
    expect(useCreatorStore.getState().allDevPackages).toEqual([link]);
    expect(useCreatorStore.getState().devPackagesByTargetId["p-rain"]).toEqual([link]);
  });

  test("packages missing posts a warning", async () => {
    await mount();
    act(() => bridge.emit("project-packages-missing-event", { projectId: "p", name: "Ocean", packageCount: 2 }));
    expect(useToastStore.getState().current).toMatchObject({
      type: "warning",
      message: '"Ocean" launched without its packages',
    });
  });

  test("the events are dropped at sign-out", async () => {
    await mount();
    expect(bridge.listenerCount("project-packages-missing-event")).toBe(1);
    await act(() => useAuthStore.getState().logout());
    expect(bridge.listenerCount("project-packages-missing-event")).toBe(0);
    expect(bridge.listenerCount("restart-requested-event")).toBe(1);
  });
});
