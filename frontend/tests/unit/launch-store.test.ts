// The projects store's launch: whatever fails on the way, the launch under way is cleared.
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { useProjectsStore } from "../../src/stores/projects";
import { FakeBridge, uninstallBridge } from "./fake-bridge";

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge().answer("report_frontend_error", null).answer("launch_project", { success: true }).install();
});
afterEach(() => {
  uninstallBridge();
  useProjectsStore.getState().reset();
});

test("a dev launch whose build-start subscription fails ends with its error and no launch left under way", async () => {
  const bridgeApi = window.__BF_BRIDGE__;
  const listen = bridgeApi.listen;
  bridgeApi.listen = ((event: string, ...rest: unknown[]) =>
    event === "dev-build-start"
      ? Promise.reject(new Error("event bridge closed"))
      : (listen as (...args: unknown[]) => unknown)(event, ...rest)) as typeof listen;

  await expect(useProjectsStore.getState().launchProject("p1", true)).rejects.toThrow("event bridge closed");
  expect(useProjectsStore.getState().activeLaunch).toBeNull();
  expect(useProjectsStore.getState().error).toBe("event bridge closed");
  expect(bridge.called("launch_project")).toHaveLength(0);
});
