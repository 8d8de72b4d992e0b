// Changes kept on this computer while the service was away go out by themselves: the push is
// tried again later each time, up to about a minute apart, and at once when another call finds
// the service back.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Project } from "../../src/lib/bindings";
import { kPushRetryCapMs, kPushRetryFirstMs, useProjectsStore } from "../../src/stores/projects";
import { useSyncStore } from "../../src/stores/sync";
import { FakeBridge, uninstallBridge } from "./fake-bridge";

const project = (id: string, syncStatus: Project["syncStatus"]) => ({ id, name: id, syncStatus }) as Project;
const offline = { code: "network_error", message: "Couldn't connect to server" };

let bridge: FakeBridge;
const pushes = () => bridge.called("sync_push_projects").length;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge().answer("report_frontend_error", null).reject("sync_push_projects", offline).install();
  useProjectsStore.setState({ projects: [project("a", "local"), project("b", "synced")], pushError: null, loading: {} });
});
afterEach(() => {
  useProjectsStore.getState().reset();
  uninstallBridge();
  vi.useRealTimers();
});

describe("a push that could not reach the service", () => {
  test("is tried again after 5 s, then twice as long each time up to a minute, until it goes out", async () => {
    await useProjectsStore.getState().syncPush();
    expect(pushes()).toBe(1);
    const waits = [5, 10, 20, 40, 60, 60].map((s) => s * 1000);
    expect(waits[0]).toBe(kPushRetryFirstMs);
    expect(waits.at(-1)).toBe(kPushRetryCapMs);
    for (const [index, wait] of waits.entries()) {
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(pushes()).toBe(index + 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(pushes()).toBe(index + 2);
    }

    // The service is back: the next retry sends the change, and nothing is tried after it.
    bridge.answer("sync_push_projects", [project("a", "synced"), project("b", "synced")]);
    await vi.advanceTimersByTimeAsync(kPushRetryCapMs);
    expect(pushes()).toBe(waits.length + 2);
    expect(useProjectsStore.getState().pushError).toBeNull();
    await vi.advanceTimersByTimeAsync(10 * kPushRetryCapMs);
    expect(pushes()).toBe(waits.length + 2);
  });

  test.each([
    ["a pull", "sync_pull_projects", () => useProjectsStore.getState().syncPull()],
    ["a team sync", "sync_shared_projects", () => useSyncStore.getState().syncSharedProjects("acme")],
  ])("goes out at once when %s reaches the service, and the pending retry is dropped", async (_, command, call) => {
    await useProjectsStore.getState().syncPush();
    await vi.advanceTimersByTimeAsync(kPushRetryFirstMs);
    expect(pushes()).toBe(2);

    const synced = [project("a", "synced"), project("b", "synced")];
    bridge
      .answer("sync_push_projects", synced)
      .answer("sync_pull_projects", [project("a", "local"), project("b", "synced")])
      .answer("sync_shared_projects", { projects: [], updatedIds: [] });
    await call();
    await vi.advanceTimersByTimeAsync(0);
    expect(pushes()).toBe(3);
    expect(useProjectsStore.getState().projects.every((p) => p.syncStatus === "synced")).toBe(true);
    await vi.advanceTimersByTimeAsync(10 * kPushRetryCapMs);
    expect(pushes()).toBe(3);
  });

  test("with nothing left waiting, is not tried again", async () => {
    bridge.reject("sync_push_projects", offline);
    useProjectsStore.setState({ projects: [project("b", "synced")] });
    await useProjectsStore.getState().syncPush();
    await vi.advanceTimersByTimeAsync(10 * kPushRetryCapMs);
    expect(pushes()).toBe(1);
  });
});

describe("a change made outside the window", () => {
  test("is listed and goes out by itself, as one made in the window", async () => {
    bridge
      .answer("get_projects", [project("a", "synced"), project("b", "synced"), project("api", "local")])
      .answer("sync_push_projects", [project("a", "synced"), project("b", "synced"), project("api", "synced")]);
    useProjectsStore.setState({ projects: [project("a", "synced"), project("b", "synced")] });
    await useProjectsStore.getState().changedElsewhere();
    await vi.advanceTimersByTimeAsync(0);
    expect(pushes()).toBe(1);
    expect(useProjectsStore.getState().projects.map((p) => [p.id, p.syncStatus])).toEqual([
      ["a", "synced"],
      ["b", "synced"],
      ["api", "synced"],
    ]);
  });

  test("while a push runs, goes out once that push has ended", async () => {
    let answer = (_: Project[]) => undefined as void;
    bridge
      .answer("get_projects", [project("a", "local"), project("b", "local")])
      .answer("sync_push_projects", () => new Promise<Project[]>((resolve) => (answer = resolve)));
    const first = useProjectsStore.getState().syncPush();
    await useProjectsStore.getState().changedElsewhere();
    expect(pushes()).toBe(1);
    // The push that ran answers with what it saw, before the other change was made.
    answer([project("a", "synced"), project("b", "local")]);
    await first;
    await vi.advanceTimersByTimeAsync(0);
    expect(pushes()).toBe(2);
  });
});
