// The status bar: a failure notification shows its reason, and the sync mark: local changes that could not reach the cloud, and a team sync
// that failed, stay on screen with their reason instead of vanishing.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { loadPopupParts } from "../../src/components/ui/popup-code";
import { FakeBridge, uninstallBridge } from "./fake-bridge";
import { SyncMark } from "../../src/features/shell/SyncMark";
import type { Project } from "../../src/lib/bindings";
import { useProjectsStore } from "../../src/stores/projects";
import { useSyncStore } from "../../src/stores/sync";
import { StatusToast } from "../../src/features/notifications/StatusToast";
import { kKeptVersionKey, StatusBar } from "../../src/features/shell/StatusBar";
import { launchProject, prepareProject } from "../../src/features/projects/launch/use-launch-actions";
import { useSessionsStore } from "../../src/stores/sessions";
import { useToastStore } from "../../src/stores/toast";

const project = (id: string, syncStatus: Project["syncStatus"]) => ({ id, name: id, syncStatus }) as Project;
const offline = { code: "network_error", message: "Couldn't connect to server" };

// The service's own words for a connection that failed: a whole sentence.
const unreachable = {
  code: "network_error",
  message: "The Brackenfold service cannot be reached. Check your connection and try again.",
};

let bridge: FakeBridge;
beforeAll(() => loadPopupParts());
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge().answer("report_frontend_error", null).install();
  useProjectsStore.setState({ projects: [], pushError: null, loading: {} });
  useSyncStore.getState().reset();
});
afterEach(() => {
  cleanup();
  uninstallBridge();
});

const mark = (scope: Parameters<typeof SyncMark>[0]["scope"], lastSyncAt: string | null = null) =>
  render(
    <SyncMark scope={scope} lastSyncAt={lastSyncAt} />,
  );

describe("sync mark", () => {
  test("a failed push leaves the waiting projects on screen, and a press pushes again", async () => {
    useProjectsStore.setState({ projects: [project("a", "local"), project("b", "synced")] });
    bridge.reject("sync_push_projects", offline);
    await act(() => useProjectsStore.getState().syncPush());
    expect(useProjectsStore.getState().pushError).toBe("Couldn't connect to server");
    mark({ kind: "personal" });
    expect(screen.getByTestId("sync-pending").textContent).toBe("1 project waiting to sync");

    bridge.answer("sync_push_projects", [project("a", "synced"), project("b", "synced")]);
    await act(async () => fireEvent.click(screen.getByTestId("sync-pending")));
    await vi.waitFor(() => expect(screen.queryByTestId("sync-pending")).toBeNull());
    expect(useProjectsStore.getState().pushError).toBeNull();
  });

  test("a failed team sync reads as not synced, even after the background loop started", async () => {
    const scope = { kind: "organization", slug: "acme" } as const;
    bridge.reject("sync_shared_projects", offline).answer("start_background_sync", null);
    await act(async () => {
      await useSyncStore.getState().syncSharedProjects("acme").catch(() => undefined);
      await useSyncStore.getState().startBackgroundSync("acme");
    });
    mark(scope, "2025-01-01T00:00:00Z");
    expect(screen.getByTestId("sync-pending").textContent).toBe("Not synced");
    expect(screen.queryByText(/^Synced/)).toBeNull();
  });

  // A reason that ends its own sentence is not given a second full stop.
  test.each([
    [
      "a failed team sync",
      { kind: "organization", slug: "acme" } as const,
      "Team projects could not be synced: The Brackenfold service cannot be reached. Check your connection and try again. Showing what was last synced. Click to try again.",
    ],
    [
      "a failed push",
      { kind: "personal" } as const,
      "Changes kept on this computer have not reached your account yet: The Brackenfold service cannot be reached. Check your connection and try again. They go out by themselves once the service answers again; click to send them now.",
    ],
  ])("the tooltip of %s reads as sentences", async (_, scope, tooltip) => {
    useProjectsStore.setState({ projects: [project("a", "local")] });
    bridge.reject("sync_shared_projects", unreachable).reject("sync_push_projects", unreachable);
    await act(async () => {
      if (scope.kind === "organization") await useSyncStore.getState().syncSharedProjects("acme").catch(() => undefined);
      else await useProjectsStore.getState().syncPush();
    });
    mark(scope);
    act(() => screen.getByTestId("sync-pending").focus());
    expect(screen.getByRole("tooltip").textContent).toContain(tooltip);
  });
});

describe("failure notifications", () => {
  const reason = { code: "api_error", message: "No download for Houdini 20.5.300" };
  const cases: Array<[string, string, () => Promise<unknown>]> = [
    ["prepare_project", "Preparation failed", () => prepareProject("p")],
    ["launch_project", "Launch failed", () => launchProject("p", false)],
    ["sessions_exec_python", "Houdini bridge call failed", () => useSessionsStore.getState().bridgeExec("s", "1")],
  ];
  test.each(cases)("a failing %s shows its own reason beside the title", async (command, title, run) => {
    useToastStore.getState().dismiss();
    bridge.reject(command, reason);
    render(
      <StatusToast />,
    );
    await act(async () => void (await run()));
    expect(screen.getByTestId("status-toast").textContent).toBe(`${title} — ${reason.message}Open logs`);
  });
});

describe("version", () => {
  // The start's picture shows the version the last run knew: the live bar keeps it until this
  // run's answer is in, which at a busy start comes many seconds after the takeover.
  test("the last run's version shows until this run's answer replaces it, which is kept", async () => {
    let answer: (version: string) => void = () => undefined;
    bridge.answer("plugin:app|version", () => new Promise<string>((resolve) => (answer = resolve)));
    localStorage.setItem(kKeptVersionKey, JSON.stringify("0.49.2"));
    render(<StatusBar scope={{ kind: "personal" }} isSyncRunning={false} lastSyncAt={null} onRefresh={() => undefined} />);
    expect(screen.getByText("v0.49.2")).toBeTruthy();
    await vi.waitFor(() => expect(bridge.called("plugin:app|version")).toHaveLength(1));
    await act(async () => answer("0.49.3"));
    expect(screen.getByText("v0.49.3")).toBeTruthy();
    expect(JSON.parse(localStorage.getItem(kKeptVersionKey)!)).toBe("0.49.3");
  });
});
