// The Houdini installations store: rescans on focus are held back by the last attempt, a failed
// one too, and longer after each failure in a row.
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { FakeBridge, uninstallBridge } from "./fake-bridge";
import { kFocusRescanMaxAgeMs } from "../../src/app/use-main-window-startup";
import { useHoudiniStore } from "../../src/stores/houdini";

const initial = useHoudiniStore.getState();
let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(1_000_000);
  useHoudiniStore.setState(initial, true);
  bridge = new FakeBridge().answer("report_frontend_error", null).install();
});
afterEach(() => {
  uninstallBridge();
  vi.useRealTimers();
});

const scans = () => bridge.called("discover_houdini_installations").length;
const focus = () => useHoudiniStore.getState().discoverInstallations(kFocusRescanMaxAgeMs);

test("a failed scan is not repeated on every focus, and waits longer after each failure", async () => {
  bridge.reject("discover_houdini_installations", { code: "internal_error", message: "Command discover_houdini_installations not found" });
  await useHoudiniStore.getState().discoverInstallations();
  expect(scans()).toBe(1);
  // Three focus events within a second.
  await focus();
  await focus();
  await focus();
  expect(scans()).toBe(1);

  vi.setSystemTime(1_000_000 + 2 * kFocusRescanMaxAgeMs);
  await focus();
  expect(scans()).toBe(2);
  vi.setSystemTime(1_000_000 + 5 * kFocusRescanMaxAgeMs);
  await focus();
  expect(scans()).toBe(2);
  vi.setSystemTime(1_000_000 + 6 * kFocusRescanMaxAgeMs);
  await focus();
  expect(scans()).toBe(3);

  // A scan that succeeds resets the wait to the maximum age.
  bridge.answer("discover_houdini_installations", []);
  await useHoudiniStore.getState().discoverInstallations();
  expect(scans()).toBe(4);
  vi.setSystemTime(1_000_000 + 7 * kFocusRescanMaxAgeMs);
  await focus();
  expect(scans()).toBe(5);
});
