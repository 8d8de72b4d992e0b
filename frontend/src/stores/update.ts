// Self-update: when to check, the background download, the prompt and the install with a
// relaunch. The plugin calls load lazily from their own chunks.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { commands } from "../lib/bindings";
import { errorMessage } from "../lib/errors";
import { isNativeHost } from "../lib/native/host";
import type { DownloadEvent, Update } from "../lib/native/updater";
import { reportUiError } from "./report";

export type UpdatePhase =
  | "idle"
  | "checking"
  | "available"
  | "downloading"
  | "downloaded"
  | "installing"
  | "ready"
  | "error";

export const kStartupCheckDelayMs = 5000;
export const kPeriodicCheckMs = 360 * 60 * 1000;

type UpdateState = {
  phase: UpdatePhase;
  availableVersion: string | null;
  releaseNotes: string | null;
  downloadProgress: number;
  contentLength: number | null;
  downloaded: number;
  error: string | null;
  manualUpdateOnly: boolean;
  promptOpen: boolean;
  promptDismissedVersion: string | null;
  autoCheckEnabled: boolean;
  autoDownloadEnabled: boolean;
  lastChecked: string | null;
  checkForUpdate: () => Promise<void>;
  downloadAndInstall: () => Promise<void>;
  installAndRestart: () => Promise<void>;
  restartApp: () => Promise<void>;
  openUpdatePrompt: () => void;
  dismissUpdatePrompt: () => void;
  setAutoCheck: (value: boolean) => void;
  setAutoDownload: (value: boolean) => void;
};

// The update handle of the last check that found one, and how far it got on this machine.
let pending: Update | null = null;
let pendingDownloaded = false;
let pendingInstalled = false;
let periodicTimer: ReturnType<typeof setInterval> | null = null;
let startupTimer: ReturnType<typeof setTimeout> | null = null;

/** Windows web views only download in the background; elsewhere download and install at once. */
export function downloadsOnly(userAgent: string = navigator.userAgent): boolean {
  return userAgent.toLowerCase().includes("windows");
}

const loadUpdater = () => import("../lib/native/updater");
const loadRelaunch = () => import("../lib/native/relaunch");

async function relaunchNow(): Promise<void> {
  const { relaunch } = await loadRelaunch();
  await relaunch();
}

function setPending(update: Update | null) {
  pending = update;
  pendingDownloaded = false;
  pendingInstalled = false;
}

export const useUpdateStore = create<UpdateState>()(
  persist(
    (set, get) => {
      const progressHandler = (event: DownloadEvent) => {
        if (event.event === "Started") {
          set({ contentLength: event.data.contentLength ?? null });
        } else if (event.event === "Progress") {
          const downloaded = get().downloaded + event.data.chunkLength;
          const length = get().contentLength;
          const percent = length ? Math.min(100, (downloaded / length) * 100) : 0;
          set({ downloaded, downloadProgress: percent });
        }
      };
      const resetProgress = { downloadProgress: 0, downloaded: 0, contentLength: null };

      // Fetches the pending update: on Windows only downloaded, elsewhere installed too.
      async function fetchPending(update: Update) {
        if (downloadsOnly()) {
          await update.download(progressHandler);
          pendingDownloaded = true;
        } else {
          await update.downloadAndInstall(progressHandler);
          pendingDownloaded = true;
          pendingInstalled = true;
        }
      }

      async function backgroundDownload() {
        const phase = get().phase;
        const busy = ["downloading", "downloaded", "installing", "ready"];
        if (!pending || busy.includes(phase)) return;
        const update = pending;
        set({ phase: "downloading", ...resetProgress, error: null });
        try {
          await fetchPending(update);
          set({ phase: pendingInstalled ? "ready" : "downloaded", downloadProgress: 100 });
        } catch (error) {
          reportUiError("Background update download failed", error, { toast: false });
          set({ phase: "available", downloadProgress: 0 });
        }
      }

      // Asks once more before installing, so a version published since the download wins.
      async function recheckBeforeInstall() {
        const pendingVersion = pending?.version;
        set({ phase: "checking" });
        let offered: Update | null = null;
        try {
          const { check } = await loadUpdater();
          offered = await check();
        } catch (error) {
          reportUiError("Re-check before install failed", error, { toast: false });
          return;
        }
        if (!offered || offered.version === pendingVersion) return;
        setPending(offered);
        set({
          availableVersion: offered.version,
          releaseNotes: offered.body ?? null,
          phase: "downloading",
          ...resetProgress,
        });
        await fetchPending(offered);
        set({ downloadProgress: 100 });
      }

      return {
        phase: "idle",
        availableVersion: null,
        releaseNotes: null,
        downloadProgress: 0,
        contentLength: null,
        downloaded: 0,
        error: null,
        manualUpdateOnly: false,
        promptOpen: false,
        promptDismissedVersion: null,
        autoCheckEnabled: true,
        autoDownloadEnabled: true,
        lastChecked: null,

        checkForUpdate: async () => {
          const busy = ["checking", "downloading", "downloaded", "installing", "ready"];
          if (!isNativeHost() || busy.includes(get().phase)) return;
          set({ phase: "checking", error: null });
          try {
            const { check } = await loadUpdater();
            const update = await check();
            const now = new Date().toISOString();
            if (!update) {
              setPending(null);
              set({
                phase: "idle",
                availableVersion: null,
                releaseNotes: null,
                lastChecked: now,
                manualUpdateOnly: false,
              });
              return;
            }
            setPending(update);
            const supported = await commands.updateSelfSupported().catch(() => true);
            set({
              phase: "available",
              availableVersion: update.version,
              releaseNotes: update.body ?? null,
              lastChecked: now,
              manualUpdateOnly: !supported,
            });
            if (supported && get().autoDownloadEnabled) void backgroundDownload();
          } catch (error) {
            reportUiError("Update check failed", error, { toast: false });
            set({ phase: "idle", lastChecked: new Date().toISOString() });
          }
        },

        downloadAndInstall: async () => {
          if (!pending || get().manualUpdateOnly) return;
          const update = pending;
          set({ phase: "downloading", ...resetProgress, error: null });
          try {
            await update.downloadAndInstall(progressHandler);
            pendingDownloaded = true;
            pendingInstalled = true;
            set({ phase: "ready", downloadProgress: 100 });
          } catch (error) {
            set({ phase: "error", error: errorMessage(error, "Update download failed") });
          }
        },

        installAndRestart: async () => {
          const phase = get().phase;
          if (!pending || get().manualUpdateOnly) return;
          if (phase === "checking" || phase === "downloading" || phase === "installing") return;
          try {
            await recheckBeforeInstall();
            try {
              await commands.saveWindowPlacement();
            } catch (error) {
              reportUiError("Failed to save window placement before update", error, {
                toast: false,
              });
            }
            if (!pendingInstalled) {
              set({ phase: "installing", error: null });
              await pending!.install();
              pendingInstalled = true;
            }
            set({ phase: "ready" });
            await relaunchNow();
          } catch (error) {
            set({ phase: "error", error: errorMessage(error, "Update install failed") });
          }
        },

        restartApp: async () => {
          // An update that was found but never downloaded has nothing to install: the
          // restart then relaunches as it is, instead of failing in the install step.
          if (pending && !get().manualUpdateOnly && pendingDownloaded) {
            await get().installAndRestart();
            return;
          }
          const phase = get().phase;
          if (pending && !get().manualUpdateOnly && ["checking", "downloading", "installing"].includes(phase))
            return;
          try {
            await relaunchNow();
          } catch (error) {
            reportUiError("Failed to restart", error);
          }
        },

        openUpdatePrompt: () => set({ promptOpen: true }),
        dismissUpdatePrompt: () =>
          set({ promptOpen: false, promptDismissedVersion: get().availableVersion }),
        setAutoCheck: (value) => set({ autoCheckEnabled: value }),
        setAutoDownload: (value) => {
          set({ autoDownloadEnabled: value });
          if (value && get().phase === "available" && !get().manualUpdateOnly)
            void backgroundDownload();
        },
      };
    },
    {
      name: "brackenfold-update",
      version: 0,
      partialize: (state) => ({
        autoCheckEnabled: state.autoCheckEnabled,
        autoDownloadEnabled: state.autoDownloadEnabled,
        lastChecked: state.lastChecked,
      }),
    },
  ),
);

function stopPeriodicTimer(): void {
  if (periodicTimer !== null) clearInterval(periodicTimer);
  periodicTimer = null;
}

/** The periodic check, every six hours while signed in. Leaves a scheduled start-up check be. */
export function startUpdateTimer(): void {
  stopPeriodicTimer();
  periodicTimer = setInterval(() => {
    const state = useUpdateStore.getState();
    if (state.autoCheckEnabled) void state.checkForUpdate();
  }, kPeriodicCheckMs);
}

/** Stops the periodic check and a start-up check still waiting. */
export function stopUpdateTimer(): void {
  stopPeriodicTimer();
  if (startupTimer !== null) clearTimeout(startupTimer);
  startupTimer = null;
}

/** The check 5 s after a sign-in, when automatic checks are on at that moment. */
export function scheduleStartupCheck(): void {
  if (startupTimer !== null) clearTimeout(startupTimer);
  if (!useUpdateStore.getState().autoCheckEnabled) return;
  startupTimer = setTimeout(() => {
    startupTimer = null;
    void useUpdateStore.getState().checkForUpdate();
  }, kStartupCheckDelayMs);
}

export type PromptInputs = {
  phase: UpdatePhase;
  availableVersion: string | null;
  promptDismissedVersion: string | null;
  windowVisible: boolean;
  windowFocused: boolean;
  launchOrPrepareRunning: boolean;
  otherDialogOpen: boolean;
};

/** Whether the update prompt opens by itself. */
export function shouldPromptForUpdate(inputs: PromptInputs): boolean {
  return (
    (inputs.phase === "downloaded" || inputs.phase === "ready") &&
    inputs.availableVersion !== null &&
    inputs.availableVersion !== inputs.promptDismissedVersion &&
    inputs.windowVisible &&
    inputs.windowFocused &&
    !inputs.launchOrPrepareRunning &&
    !inputs.otherDialogOpen
  );
}

/** For tests: forget the module-level pending update. */
export function resetPendingUpdateForTests(): void {
  setPending(null);
  stopUpdateTimer();
}
