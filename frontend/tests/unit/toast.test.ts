// Notification timing and the reporting helper.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import { reportUiError } from "../../src/stores/report";
import { toastDuration, useToastStore, type ToastType } from "../../src/stores/toast";

describe("display time", () => {
  const action = { label: "Open logs", onClick: () => undefined };
  test.each([
    ["success", {}, 4000],
    ["info", {}, 5000],
    ["warning", {}, 8000],
    ["error", {}, 30000],
    ["success", { action }, 10000],
    ["info", { action }, 10000],
    ["error", { action }, 30000],
    ["success", { action, duration: 2000 }, 2000],
  ] as const)("%s %j stays %d ms", (type, options, ms) => {
    expect(toastDuration(type as ToastType, options)).toBe(ms);
  });
});

describe("toast store", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    useToastStore.getState().dismiss();
    vi.useRealTimers();
  });

  test("a success with an action is dismissed after 10 s, not before", () => {
    useToastStore.getState().notify("success", "Saved", { action: { label: "Undo", onClick: () => undefined } });
    vi.advanceTimersByTime(9999);
    expect(useToastStore.getState().current?.message).toBe("Saved");
    vi.advanceTimersByTime(1);
    expect(useToastStore.getState().current).toBeNull();
  });

  test("pausing holds it; resuming gives the whole time again", () => {
    useToastStore.getState().notify("info", "Hello");
    vi.advanceTimersByTime(4000);
    useToastStore.getState().pauseAutoDismiss();
    vi.advanceTimersByTime(60000);
    expect(useToastStore.getState().current).not.toBeNull();
    useToastStore.getState().resumeAutoDismiss();
    vi.advanceTimersByTime(4999);
    expect(useToastStore.getState().current).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(useToastStore.getState().current).toBeNull();
  });

  test("a newer notification replaces the current one and its timer", () => {
    const first = useToastStore.getState().notify("error", "First");
    const second = useToastStore.getState().notify("success", "Second");
    expect(second).toBeGreaterThan(first);
    vi.advanceTimersByTime(4000);
    expect(useToastStore.getState().current).toBeNull();
  });
});

describe("reportUiError", () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = new FakeBridge().answer("report_frontend_error", null).install();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });
  afterEach(() => {
    useToastStore.getState().dismiss();
    uninstallBridge();
  });

  test("a description without an error value", async () => {
    reportUiError("Sign in failed", undefined, { description: "x" });
    await flush();
    expect(bridge.called("report_frontend_error")[0].args).toEqual({
      error: { title: "Sign in failed", message: "x", context: null },
    });
    const toast = useToastStore.getState().current!;
    expect(toast).toMatchObject({ type: "error", message: "Sign in failed", description: "x" });
    expect(toast.action?.label).toBe("Open logs");
  });

  test("Open logs shows the logs window", async () => {
    bridge.answer("logs_open", null);
    reportUiError("Failed to save", { code: "internal_error", message: "disk full" });
    useToastStore.getState().current!.action!.onClick();
    await flush();
    expect(bridge.called("logs_open")).toHaveLength(1);
    expect(useToastStore.getState().current?.description).toBe("disk full");
  });

  test("toast false only logs; a failing report is swallowed", async () => {
    bridge.reject("report_frontend_error", "broken");
    reportUiError("Background check failed", new Error("offline"), { toast: false, context: { a: 1 } });
    await flush();
    expect(bridge.called("report_frontend_error")[0].args).toEqual({
      error: { title: "Background check failed", message: "offline", context: { a: 1 } },
    });
    expect(useToastStore.getState().current).toBeNull();
  });

  test("action null posts no action", () => {
    reportUiError("Oops", "bad", { action: null });
    expect(useToastStore.getState().current?.action).toBeUndefined();
  });
});
