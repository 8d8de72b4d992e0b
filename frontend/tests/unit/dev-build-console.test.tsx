// The "Build" tab of the logs window over a scripted bridge: when the native buffer has let a
// long build's first lines go, the console says how many, until the next build starts.
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import { DevBuildConsole } from "../../src/features/logs/DevBuildConsole";
import { FakeBridge, uninstallBridge } from "./fake-bridge";

const snapshot = (droppedLines: number) => ({
  start: { packages: 1, profile: "debug", seq: 1 },
  lines: [{ stream: "stdout", text: "compiling", seq: 2 }],
  outcome: null,
  launchError: null,
  droppedLines,
});

afterEach(() => {
  cleanup();
  uninstallBridge();
});

test("lines the buffer let go are counted at the top until a new build starts", async () => {
  const bridge = new FakeBridge().answer("dev_build_snapshot", snapshot(50000)).install();
  render(<DevBuildConsole onBuildRunning={() => undefined} />);
  await waitFor(() => expect(screen.getByTestId("build-console-dropped").textContent).toBe("50000 earlier lines not kept"));
  await waitFor(() => expect(bridge.listenerCount("dev-build-start")).toBe(1));

  bridge.emit("dev-build-start", { packages: 1, profile: "debug", seq: 3 });
  await waitFor(() => expect(screen.queryByTestId("build-console-dropped")).toBeNull());
});

test("a build that kept all its lines shows no count", async () => {
  const bridge = new FakeBridge().answer("dev_build_snapshot", snapshot(0)).install();
  render(<DevBuildConsole onBuildRunning={() => undefined} />);
  await waitFor(() => expect(bridge.called("dev_build_snapshot")).toHaveLength(1));
  await waitFor(() => expect(screen.getByText("Building · debug")).toBeTruthy());
  expect(screen.queryByTestId("build-console-dropped")).toBeNull();
});
