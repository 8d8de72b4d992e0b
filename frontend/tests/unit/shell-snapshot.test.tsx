// The snapshot of the signed-in shell: what it keeps and never keeps, when the page's inline
// painter shows it before the scripts load and when it shows nothing, and React's takeover.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import { storedCredentials } from "./stored-credentials";
import { MainWindowApp } from "../../src/app/MainWindowApp";
import { paintShellSnapshot, snapshotPaint, type SnapshotPaint } from "../../src/app/paint-snapshot";
import { kShellSnapshotKey, kSnapshotQuietMs, saveShellSnapshot, snapshotMarkup } from "../../src/app/shell-snapshot";
import { forgetSnapshotSecrets, keepOutOfSnapshots } from "../../src/lib/snapshot-secrets";
import { kSnapshotHoldLatestMs, mountOverSnapshot } from "../../src/app/snapshot-takeover";
import { RemoteApiCard } from "../../src/features/settings/RemoteApiCard";
import { stopUpdateTimer } from "../../src/stores/update";
import { useAuthStore } from "../../src/stores/auth";
import { useProjectsStore } from "../../src/stores/projects";
import { useSessionsStore } from "../../src/stores/sessions";
import { SessionsView } from "../../src/features/sessions/SessionsView";

const credentials = storedCredentials("ada@example.com", "ada");

// The user the program says is signed in, as it tells the page before its scripts run.
function signedInAs(user: string | null) {
  (window as unknown as { __BF_SIGNED_IN_USER__?: unknown }).__BF_SIGNED_IN_USER__ = user;
}
const authInitial = useAuthStore.getState();
const kShell = '<div class="flex h-full flex-col"><header>Projects</header><button>Launch</button></div>';
const kShellCss = ".flex{display:flex}";

function storeSnapshot(fields: Record<string, unknown> = {}) {
  localStorage.setItem(
    kShellSnapshotKey,
    JSON.stringify({ version: 2, userId: "u1", width: innerWidth, height: innerHeight, html: kShell, css: kShellCss, ...fields }),
  );
}

function pageRoot(): HTMLElement {
  const root = document.createElement("div");
  root.id = "root";
  document.body.appendChild(root);
  return root;
}

// Counts the page's reports of its first frame, on the bridge installed.
function countFrameNotices() {
  let painted = 0;
  const installed = (window as unknown as { __BF_BRIDGE__: Record<string, unknown> }).__BF_BRIDGE__;
  (window as unknown as { __BF_BRIDGE__: unknown }).__BF_BRIDGE__ = { ...installed, pagePainted: () => painted++ };
  return () => painted;
}

function paintPage(): SnapshotPaint | null {
  paintShellSnapshot(window);
  return snapshotPaint();
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  delete (window as unknown as { __BF_SNAPSHOT_PAINT__?: unknown }).__BF_SNAPSHOT_PAINT__;
  delete (window as unknown as { __BF_STYLED__?: unknown }).__BF_STYLED__;
  signedInAs("u1");
  document.documentElement.classList.remove("dark");
  forgetSnapshotSecrets();
});
afterEach(() => {
  cleanup();
  stopUpdateTimer();
  uninstallBridge();
  localStorage.clear();
  // The painter's style rules and the links it adds go too, so that no test finds another's.
  document.head.innerHTML = "";
  document.body.innerHTML = "";
});

describe("the page's painter", () => {
  test("paints the kept shell for the signed-in user at its size, inert, and reports the frame", async () => {
    const bridge = new FakeBridge().install();
    const frames = countFrameNotices();
    const root = pageRoot();
    storeSnapshot();
    expect(paintPage()?.outcome).toBe("painted");
    expect(root.textContent).toBe("ProjectsLaunch");
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    // A click on the picture reaches nothing: it is inert.
    expect((root.firstElementChild as HTMLElement).hasAttribute("inert")).toBe(true);
    // It asks the program nothing.
    expect(bridge.calls).toHaveLength(0);
    await vi.waitFor(() => expect(frames()).toBe(1));
    expect(document.getElementById("bf-snapshot-style")?.textContent).toBe(kShellCss);
  });

  // The stylesheet and the scripts would hold the picture's frame back: they are attached once
  // it is painted, and at once when there is no picture. Their files are fetched beside the
  // picture's frame, with requests the attached elements match (the same CORS mode), so that
  // the takeover does not wait for the fetch after it.
  test("fetches the page's files beside the painted frame and attaches them after it, or at once without one", async () => {
    const assets = { style: "/assets/s.css", script: "/assets/main.js", preloads: ["/assets/lib.js"] };
    const addresses = (selector: string) =>
      Array.from(document.head.querySelectorAll(selector), (e) => e.getAttribute("href") ?? e.getAttribute("src"));
    const loaded = () => addresses("link[rel=stylesheet],link[rel=modulepreload],script[type=module]");
    const fetched = () => [
      ...addresses('link[rel=preload][as=style][crossorigin=""]'),
      ...addresses('link[rel=preload][as=script][crossorigin=""]'),
    ];
    new FakeBridge().install();
    const frames = countFrameNotices();
    pageRoot();
    storeSnapshot();
    paintShellSnapshot(window, assets);
    expect(fetched()).toEqual(["/assets/s.css", "/assets/main.js", "/assets/lib.js"]);
    expect(loaded()).toEqual([]);
    await vi.waitFor(() => expect(frames()).toBe(1));
    expect(loaded()).toEqual(["/assets/s.css", "/assets/lib.js", "/assets/main.js"]);
    for (const element of document.head.querySelectorAll("link[rel=stylesheet],link[rel=modulepreload],script"))
      expect(element.getAttribute("crossorigin")).toBe("");
    document.head.innerHTML = "";

    localStorage.clear();
    document.body.innerHTML = "";
    pageRoot();
    paintShellSnapshot(window, assets);
    expect(snapshotPaint()?.outcome).toBe("none");
    expect(loaded()).toEqual(["/assets/s.css", "/assets/lib.js", "/assets/main.js"]);
    expect(fetched()).toEqual([]);
    document.head.innerHTML = "";
  });

  test.each([
    ["no snapshot kept", () => undefined, "u1", "none"],
    ["a snapshot of another user", () => storeSnapshot({ userId: "u2" }), "u1", "user"],
    ["signed out since", () => storeSnapshot(), null, "user"],
    ["a program that did not say who is signed in", () => storeSnapshot(), undefined, "user"],
    ["another window size", () => storeSnapshot({ width: innerWidth + 100 }), "u1", "size"],
    ["text that is not JSON", () => localStorage.setItem(kShellSnapshotKey, "{\"version\":1,"), "u1", "unreadable"],
    ["another version", () => storeSnapshot({ version: 1 }), "u1", "unreadable"],
    ["no style rules", () => storeSnapshot({ css: undefined }), "u1", "unreadable"],
    ["no markup", () => storeSnapshot({ html: "" }), "u1", "unreadable"],
    ["a record that is not an object", () => localStorage.setItem(kShellSnapshotKey, "42"), "u1", "unreadable"],
  ])("%s paints nothing", (_, keep, user, outcome) => {
    new FakeBridge().install();
    signedInAs(user as string | null);
    if (user === undefined) delete (window as unknown as { __BF_SIGNED_IN_USER__?: unknown }).__BF_SIGNED_IN_USER__;
    const root = pageRoot();
    keep();
    expect(paintPage()?.outcome).toBe(outcome);
    expect(root.innerHTML).toBe("");
  });

  test("the other windows do not paint it", () => {
    new FakeBridge().install("logs");
    pageRoot();
    storeSnapshot();
    paintShellSnapshot(window);
    expect(snapshotPaint()).toBeNull();
  });

  test("a root React already holds is left to it", () => {
    new FakeBridge().install();
    const root = pageRoot();
    root.innerHTML = "<p>React</p>";
    storeSnapshot();
    expect(paintPage()?.outcome).toBe("late");
    expect(root.innerHTML).toBe("<p>React</p>");
  });
});

describe("what a snapshot keeps", () => {
  test("the shell's markup, without field values, dialogs, notices or handlers", () => {
    const root = pageRoot();
    root.innerHTML =
      '<div><input value="typed"><textarea>draft</textarea>' +
      '<div role="dialog">Remote token abc</div><span data-testid="status-toast">Saved</span>' +
      '<img src="x" onerror="alert(1)"><a href="javascript:alert(1)">x</a><p>Project A</p></div>';
    expect(snapshotMarkup(root)).toBe('<div><input><textarea></textarea><img src="x"><a>x</a><p>Project A</p></div>');
  });

  test("a long list only down to the window's edge, as the next start shows it scrolled to its top", () => {
    const root = pageRoot();
    root.innerHTML = '<div id="list"><p>A</p><p>B</p><p>C</p></div>';
    const list = root.querySelector("#list")!;
    // The user scrolled the list by 300 px: A is above the window, C starts below its edge.
    Object.defineProperty(list, "scrollTop", { value: 300 });
    const tops = [-290, 200, innerHeight - 250];
    Array.from(list.children).forEach((item, at) => {
      item.getBoundingClientRect = () => ({ top: tops[at] }) as DOMRect;
    });
    expect(snapshotMarkup(root)).toBe('<div id="list"><p>A</p><p>B</p></div>');
  });

  test("the style rules its markup and its root use, in their media blocks, and no others", () => {
    const sheet = document.createElement("style");
    // (The test's document knows no layers; the program's engine does, and they are walked alike.)
    sheet.textContent =
      ":root { --bg: #171717; } #root { display: flex; height: 100%; } #menu { display: grid; }" +
      " .flex { display: flex; backdrop-filter: blur(24px); } .grid { display: grid; } .hover\\:x:hover { color: red; }" +
      " .p-2::before { content: ''; } @media (min-width: 1px) { .sm\\:flex { display: flex; } .sm\\:grid { display: grid; } }" +
      " @keyframes spin { to { transform: rotate(360deg); } }";
    document.head.appendChild(sheet);
    try {
      const root = pageRoot();
      root.innerHTML = '<div class="flex p-2 sm:flex"><p>Project A</p></div>';
      expect(saveShellSnapshot(root, "u1")).toBe(true);
      const css: string = JSON.parse(localStorage.getItem(kShellSnapshotKey)!).css;
      // The root's own rule lays the shell out: without it the status bar sits under the content.
      for (const kept of ["--bg", "#root", ".flex", ".p-2::before", "@media", ".sm\\:flex", "@keyframes spin"])
        expect(css).toContain(kept);
      for (const dropped of ["#menu", ".grid", "hover", ".sm\\:grid", "backdrop"]) expect(css).not.toContain(dropped);
    } finally {
      sheet.remove();
    }
  });

  // The sessions may have ended while the program was down: the picture never shows them.
  test("nothing of the Sessions tab's live list, while the rest of the shell stays", async () => {
    const session = {
      sessionId: "s1",
      launchNonce: "n",
      pid: 4242,
      port: 18811,
      state: "running",
      projectId: "p",
      hipFile: "/shots/shot_010.hip",
      activity: null,
      lastHeartbeat: null,
      source: "adopted",
      startedAt: "2025-01-01T00:00:00Z",
      exit: null,
      useDevOverrides: false,
      projectName: "Forest",
      bridgeAccess: true,
    } as const;
    new FakeBridge().answer("sessions_list", [session]).answer("report_frontend_error", null).install();
    useSessionsStore.setState({ sessions: [session], ended: [] });
    const root = pageRoot();
    render(
      <>
        <header>Projects</header>
        <SessionsView />
      </>,
      { container: root },
    );
    await act(flush);
    expect(root.textContent).toContain("Forest (shot_010)");
    const markup = snapshotMarkup(root) ?? "";
    expect(markup).toContain("Projects");
    for (const live of ["Forest", "1 session", "4242", "Connected", "Refresh"]) expect(markup).not.toContain(live);
    useSessionsStore.setState({ sessions: [] });
  });

  test("a shell showing a secret the page knows is not kept, and the kept one goes", () => {
    const root = pageRoot();
    root.innerHTML = "<p>Project A</p>";
    expect(saveShellSnapshot(root, "u1")).toBe(true);
    keepOutOfSnapshots("secret-access-token");
    keepOutOfSnapshots("short"); // too short to tell from a word
    root.innerHTML = '<p title="secret-access-token">Project A short</p>';
    expect(snapshotMarkup(root)).toBeNull();
    expect(saveShellSnapshot(root, "u1")).toBe(false);
    expect(localStorage.getItem(kShellSnapshotKey)).toBeNull();
    root.innerHTML = "<p>Project A short</p>";
    expect(snapshotMarkup(root)).toBe("<p>Project A short</p>");
  });
});

describe("the remote-control token", () => {
  // A picture of the shell may hold the settings card where the next start shows it; the token
  // it reads or regenerates, shown in full, never reaches the stored picture.
  test("never reaches the stored picture, as read or regenerated", async () => {
    const token = "bf-remote-token-read-0123456789";
    const regenerated = "bf-remote-token-new-9876543210";
    new FakeBridge()
      .answer("get_remote_api_config", {
        enabled: true,
        port: 47800,
        token,
        running: true,
        baseUrl: "http://127.0.0.1:47800",
      })
      .answer("regenerate_remote_api_token", regenerated)
      .install();
    const root = pageRoot();
    render(<RemoteApiCard />, { container: root });
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "Reveal token" }).hasAttribute("disabled")).toBe(false));
    fireEvent.click(screen.getByRole("button", { name: "Reveal token" }));
    expect(screen.getByTestId("remote-api-token").textContent).toBe(token);
    saveShellSnapshot(root, "u1");
    expect(localStorage.getItem(kShellSnapshotKey) ?? "").not.toContain(token);

    fireEvent.click(screen.getByRole("button", { name: "Regenerate token" }));
    await vi.waitFor(() => expect(screen.getByTestId("remote-api-token").textContent).toBe(regenerated));
    saveShellSnapshot(root, "u1");
    expect(localStorage.getItem(kShellSnapshotKey) ?? "").not.toContain(regenerated);
  });
});

describe("the main window keeps it", () => {
  const startAnswers = (bridge: FakeBridge) =>
    bridge
      .answer("report_frontend_error", null)
      .answer("take_recovery_notice", false)
      .answer("get_credentials", credentials)
      .answer("get_projects", [])
      .answer("auth_refresh_token", null)
      .answer("user_get_profile", { id: "u1", email: "ada@example.com", username: "ada" })
      .answer("user_get_library", [])
      .answer("org_list", { organizations: [], personalOrg: null })
      .answer("discover_houdini_installations", [])
      .answer("sync_pull_projects", [])
      .answer("team_project_draft_list", [])
      .answer("clear_credentials", null)
      .answer("stop_background_sync", null);

  beforeEach(() => {
    useAuthStore.setState(authInitial, true);
    useProjectsStore.getState().reset();
  });

  test("signed in, as the shell last stood; a sign-out drops it", async () => {
    startAnswers(new FakeBridge()).install();
    const root = pageRoot();
    render(<MainWindowApp />, { container: root });
    await act(async () => {
      for (let i = 0; i < 10; i++) await flush();
    });
    expect(screen.getByTestId("user-display-name").textContent).toBe("ada");
    await vi.waitFor(() => expect(localStorage.getItem(kShellSnapshotKey)).not.toBeNull(), {
      timeout: kSnapshotQuietMs * 10,
    });
    const kept = JSON.parse(localStorage.getItem(kShellSnapshotKey)!);
    expect(kept).toMatchObject({ version: 2, userId: "u1", width: innerWidth, height: innerHeight });
    expect(kept.html).toContain("ada");

    // The next start paints it.
    const next = document.createElement("div");
    next.id = "root";
    root.id = "";
    document.body.appendChild(next);
    expect(paintPage()?.outcome).toBe("painted");
    expect(next.textContent).toContain("ada");
    next.remove();
    root.id = "root";

    await act(() => useAuthStore.getState().logout());
    expect(screen.getByText("Sign in with Brackenfold")).toBeTruthy();
    expect(localStorage.getItem(kShellSnapshotKey)).toBeNull();
  });
});

describe("React's takeover", () => {
  test("over a painted snapshot, the first render waits for the settled screen", () => {
    useAuthStore.setState({ isLoading: true });
    const mount = vi.fn();
    mountOverSnapshot({ outcome: "painted" }, mount);
    expect(mount).not.toHaveBeenCalled();
    useAuthStore.setState({ isLoading: false });
    expect(mount).toHaveBeenCalledTimes(1);
    useAuthStore.setState({ isLoading: true });
    useAuthStore.setState({ isLoading: false });
    expect(mount).toHaveBeenCalledTimes(1);
  });

  test("waits for the page's stylesheet, with or without a picture, and then drops the picture's rules", async () => {
    let styled = () => {};
    (window as unknown as { __BF_STYLED__?: Promise<void> }).__BF_STYLED__ = new Promise<void>((resolve) => {
      styled = resolve;
    });
    const pictureRules = document.createElement("style");
    pictureRules.id = "bf-snapshot-style";
    document.head.appendChild(pictureRules);
    useAuthStore.setState({ isLoading: false });
    const mount = vi.fn();
    mountOverSnapshot({ outcome: "painted" }, mount);
    await flush();
    expect(mount).not.toHaveBeenCalled();
    styled();
    await vi.waitFor(() => expect(mount).toHaveBeenCalledTimes(1));
    expect(document.getElementById("bf-snapshot-style")).toBeNull();
  });

  test("with nothing painted it renders at once, and a start that never settles still renders", async () => {
    useAuthStore.setState({ isLoading: true });
    for (const paint of [null, { outcome: "user" }]) {
      const atOnce = vi.fn();
      mountOverSnapshot(paint, atOnce);
      expect(atOnce).toHaveBeenCalledTimes(1);
    }
    vi.useFakeTimers();
    try {
      const held = vi.fn();
      mountOverSnapshot({ outcome: "painted" }, held);
      await vi.advanceTimersByTimeAsync(kSnapshotHoldLatestMs - 1);
      expect(held).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(held).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });
});
