// The self-update flow against a scripted updater plugin.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import {
  downloadsOnly,
  resetPendingUpdateForTests,
  scheduleStartupCheck,
  shouldPromptForUpdate,
  startUpdateTimer,
  stopUpdateTimer,
  useUpdateStore,
  type PromptInputs,
} from "../../src/stores/update";

const initial = useUpdateStore.getState();
const offer = (version: string) => ({ rid: 1, version, currentVersion: "1.0.0", body: `notes ${version}` });
const settle = async () => {
  for (let i = 0; i < 10; i++) await flush();
};

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  useUpdateStore.setState(initial, true);
  resetPendingUpdateForTests();
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    .answer("update_self_supported", true)
    .answer("plugin:updater|download_and_install", null)
    .answer("plugin:updater|download", null)
    .answer("plugin:updater|install", null)
    .answer("plugin:process|restart", null)
    .answer("save_window_placement", null)
    .install();
});
afterEach(() => uninstallBridge());

describe("prompt rule", () => {
  const ready: PromptInputs = {
    phase: "ready",
    availableVersion: "2.0",
    promptDismissedVersion: null,
    windowVisible: true,
    windowFocused: true,
    launchOrPrepareRunning: false,
    otherDialogOpen: false,
  };
  test.each([
    [{}, true],
    [{ phase: "downloaded" }, true],
    [{ phase: "available" }, false],
    [{ promptDismissedVersion: "2.0" }, false],
    [{ promptDismissedVersion: "2.0", availableVersion: "2.1" }, true],
    [{ windowFocused: false }, false],
    [{ windowVisible: false }, false],
    [{ launchOrPrepareRunning: true }, false],
    [{ otherDialogOpen: true }, false],
    [{ availableVersion: null }, false],
  ] as const)("%j → %s", (change, opens) => {
    expect(shouldPromptForUpdate({ ...ready, ...change })).toBe(opens);
  });

  test("Later holds for 2.0 until a check finds 2.1", async () => {
    bridge.answer("plugin:updater|check", offer("2.0"));
    await useUpdateStore.getState().checkForUpdate();
    await settle();
    const inputs = () => {
      const s = useUpdateStore.getState();
      return { ...ready, phase: s.phase, availableVersion: s.availableVersion, promptDismissedVersion: s.promptDismissedVersion };
    };
    expect(shouldPromptForUpdate(inputs())).toBe(true);
    useUpdateStore.getState().dismissUpdatePrompt();
    expect(shouldPromptForUpdate(inputs())).toBe(false);
    // A newer version arrives through the re-check before an install.
    bridge.answer("plugin:updater|check", offer("2.1"));
    useUpdateStore.setState({ phase: "error" });
    await useUpdateStore.getState().checkForUpdate();
    await settle();
    expect(useUpdateStore.getState().availableVersion).toBe("2.1");
    expect(shouldPromptForUpdate(inputs())).toBe(true);
  });
});

describe("checks and downloads", () => {
  test("a found update downloads and installs in the background off Windows", async () => {
    bridge.answer("plugin:updater|check", offer("2.0"));
    await useUpdateStore.getState().checkForUpdate();
    await settle();
    const s = useUpdateStore.getState();
    expect(s).toMatchObject({ phase: "ready", availableVersion: "2.0", releaseNotes: "notes 2.0", downloadProgress: 100 });
    expect(s.lastChecked).not.toBeNull();
    expect(bridge.called("plugin:updater|download_and_install")[0].args.rid).toBe(1);
  });

  test("with automatic downloads off it stays available until switched on", async () => {
    useUpdateStore.getState().setAutoDownload(false);
    bridge.answer("plugin:updater|check", offer("2.0"));
    await useUpdateStore.getState().checkForUpdate();
    await settle();
    expect(useUpdateStore.getState().phase).toBe("available");
    useUpdateStore.getState().setAutoDownload(true);
    await settle();
    expect(useUpdateStore.getState().phase).toBe("ready");
  });

  test("a check during a download is ignored; one in phase error runs", async () => {
    bridge.answer("plugin:updater|check", offer("2.0"));
    useUpdateStore.setState({ phase: "downloading" });
    await useUpdateStore.getState().checkForUpdate();
    expect(bridge.called("plugin:updater|check")).toHaveLength(0);
    useUpdateStore.setState({ phase: "error" });
    await useUpdateStore.getState().checkForUpdate();
    expect(bridge.called("plugin:updater|check")).toHaveLength(1);
  });

  test("nothing offered: idle, version cleared, time noted", async () => {
    bridge.answer("plugin:updater|check", null);
    useUpdateStore.setState({ availableVersion: "1.5" });
    await useUpdateStore.getState().checkForUpdate();
    expect(useUpdateStore.getState()).toMatchObject({ phase: "idle", availableVersion: null, manualUpdateOnly: false });
    expect(useUpdateStore.getState().lastChecked).not.toBeNull();
  });

  test("a failed check is logged and leaves idle", async () => {
    bridge.reject("plugin:updater|check", "endpoint down");
    await useUpdateStore.getState().checkForUpdate();
    expect(useUpdateStore.getState().phase).toBe("idle");
    expect(bridge.called("report_frontend_error")[0].args).toMatchObject({ error: { title: "Update check failed" } });
  });

  test("a failed background download returns to available", async () => {
    bridge.answer("plugin:updater|check", offer("2.0")).reject("plugin:updater|download_and_install", "net");
    await useUpdateStore.getState().checkForUpdate();
    await settle();
    expect(useUpdateStore.getState()).toMatchObject({ phase: "available", downloadProgress: 0 });
  });

  test("progress events fill the percentage", async () => {
    useUpdateStore.getState().setAutoDownload(false);
    let progress: ((e: unknown) => void) | undefined;
    (window.__BF_BRIDGE__ as unknown as { transformCallback: unknown }).transformCallback = (cb: (e: unknown) => void) => {
      progress = cb;
      return 1;
    };
    let finish!: () => void;
    bridge
      .answer("plugin:updater|check", offer("2.0"))
      .answer("plugin:updater|download_and_install", () => new Promise<void>((r) => (finish = r)));
    await useUpdateStore.getState().checkForUpdate();
    const done = useUpdateStore.getState().downloadAndInstall();
    await settle();
    const deliver = (payload: unknown) => progress!({ event: "updater", id: 1, payload });
    deliver({ event: "Started", data: { contentLength: 200 } });
    deliver({ event: "Progress", data: { chunkLength: 50 } });
    expect(useUpdateStore.getState().downloadProgress).toBe(25);
    deliver({ event: "Progress", data: { chunkLength: 500 } });
    expect(useUpdateStore.getState().downloadProgress).toBe(100);
    finish();
    await done;
    expect(useUpdateStore.getState().phase).toBe("ready");
  });

  test("the platform rule reads the user agent", () => {
    expect(downloadsOnly("Mozilla/5.0 (Windows NT 10.0; Win64; x64)")).toBe(true);
    expect(downloadsOnly("Mozilla/5.0 (X11; Linux x86_64)")).toBe(false);
  });
});

describe("timers", () => {
  // The check loads the updater's module on first use, which takes more than the faked clock's
  // turns when no earlier test has loaded it.
  beforeEach(async () => {
    await import("../../src/lib/native/updater");
  });
  afterEach(() => {
    stopUpdateTimer();
    vi.useRealTimers();
  });

  test("the start-up check runs 5 s after a sign-in, with the periodic timer started after it", async () => {
    vi.useFakeTimers();
    bridge.answer("plugin:updater|check", null);
    // The start-up order of a sign-in: the check is scheduled, then the periodic timer starts.
    scheduleStartupCheck();
    startUpdateTimer();
    await vi.advanceTimersByTimeAsync(4999);
    expect(bridge.called("plugin:updater|check")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(bridge.called("plugin:updater|check")).toHaveLength(1);
    expect(useUpdateStore.getState().lastChecked).not.toBeNull();
  });

  test("a sign-out before the 5 s drops the start-up check", async () => {
    vi.useFakeTimers();
    bridge.answer("plugin:updater|check", null);
    scheduleStartupCheck();
    startUpdateTimer();
    stopUpdateTimer();
    await vi.advanceTimersByTimeAsync(10000);
    expect(bridge.called("plugin:updater|check")).toHaveLength(0);
  });
});

describe("manual-only installs", () => {
  test("offer the website and never download or install", async () => {
    bridge.answer("plugin:updater|check", offer("2.0")).answer("update_self_supported", false);
    await useUpdateStore.getState().checkForUpdate();
    await settle();
    expect(useUpdateStore.getState()).toMatchObject({ phase: "available", manualUpdateOnly: true });
    await useUpdateStore.getState().downloadAndInstall();
    await useUpdateStore.getState().installAndRestart();
    expect(bridge.called("plugin:updater|download_and_install")).toHaveLength(0);
    expect(bridge.called("plugin:updater|install")).toHaveLength(0);
  });
});

describe("restart", () => {
  const found = async (version = "2.0") => {
    bridge.answer("plugin:updater|check", offer(version));
    useUpdateStore.getState().setAutoDownload(false);
    await useUpdateStore.getState().checkForUpdate();
    await settle();
  };

  test("without a pending update relaunches at once", async () => {
    await useUpdateStore.getState().restartApp();
    expect(bridge.called("plugin:process|restart")).toHaveLength(1);
  });

  test("a found but never downloaded update relaunches without installing", async () => {
    await found();
    await useUpdateStore.getState().restartApp();
    expect(bridge.called("plugin:updater|install")).toHaveLength(0);
    expect(bridge.called("plugin:process|restart")).toHaveLength(1);
  });

  test("does nothing while an update is being fetched", async () => {
    await found();
    useUpdateStore.setState({ phase: "downloading" });
    await useUpdateStore.getState().restartApp();
    expect(bridge.called("plugin:process|restart")).toHaveLength(0);
  });

  test("a downloaded update is saved, installed and relaunched", async () => {
    Object.defineProperty(navigator, "userAgent", { value: "Windows", configurable: true });
    try {
      bridge.answer("plugin:updater|check", offer("2.0"));
      await useUpdateStore.getState().checkForUpdate();
      await settle();
      expect(useUpdateStore.getState().phase).toBe("downloaded");
      await useUpdateStore.getState().restartApp();
      const order = bridge.calls.map((c) => c.cmd).filter((c) => !c.startsWith("report"));
      expect(order.slice(-4)).toEqual([
        "plugin:updater|check",
        "save_window_placement",
        "plugin:updater|install",
        "plugin:process|restart",
      ]);
      expect(useUpdateStore.getState().phase).toBe("ready");
    } finally {
      Object.defineProperty(navigator, "userAgent", { value: "happy-dom", configurable: true });
    }
  });

  test("a version published after the download is fetched instead", async () => {
    bridge.answer("plugin:updater|check", offer("2.0"));
    await useUpdateStore.getState().checkForUpdate();
    await settle();
    bridge.answer("plugin:updater|check", { ...offer("2.1"), rid: 2 });
    await useUpdateStore.getState().installAndRestart();
    expect(useUpdateStore.getState().availableVersion).toBe("2.1");
    expect(bridge.called("plugin:updater|download_and_install").at(-1)?.args.rid).toBe(2);
    expect(bridge.called("plugin:process|restart")).toHaveLength(1);
  });

  test("an install failure sets phase error with its message", async () => {
    Object.defineProperty(navigator, "userAgent", { value: "Windows", configurable: true });
    try {
      bridge.answer("plugin:updater|check", offer("2.0")).reject("plugin:updater|install", { message: "bad signature" });
      await useUpdateStore.getState().checkForUpdate();
      await settle();
      await useUpdateStore.getState().installAndRestart();
      expect(useUpdateStore.getState()).toMatchObject({ phase: "error", error: "bad signature" });
      expect(bridge.called("plugin:process|restart")).toHaveLength(0);
    } finally {
      Object.defineProperty(navigator, "userAgent", { value: "happy-dom", configurable: true });
    }
  });
});

test("outside the application nothing is checked", async () => {
  uninstallBridge();
  await useUpdateStore.getState().checkForUpdate();
  expect(useUpdateStore.getState().phase).toBe("idle");
});
