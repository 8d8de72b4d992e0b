// SideFX's downloadable builds and the one download or install job the dialogs follow, with
// its progress from "side-fx-progress-event".
import { create } from "zustand";
import { commands, events, type SideFxBuildsResponse, type UnlistenFn } from "../lib/bindings";
import { errorMessage } from "../lib/errors";
import { reportSidefxNotLinked } from "./sidefx-link";
import { reportUiError } from "./report";

export type ActiveDownload = {
  downloadId: string;
  phase: string;
  progress: number;
  bytesDownloaded: number;
  totalBytes: number;
  message: string | null;
  installerPath: string | null;
};

type SidefxBuildsState = {
  buildsResponse: SideFxBuildsResponse | null;
  isFetchingBuilds: boolean;
  activeDownload: ActiveDownload | null;
  error: string | null;
  fetchBuilds: (version: string | null, onlyProduction: boolean | null, organization: string | null) => Promise<void>;
  downloadBuild: (product: string, version: string, build: string, organization: string | null) => Promise<string>;
  installBuild: (downloadId: string, installerPath: string, version?: string, buildNumber?: string) => Promise<void>;
  installSymbols: (version: string, buildNumber: string, organization: string | null) => Promise<void>;
  installViaLauncher: (version: string, buildNumber: string) => Promise<void>;
  cancelDownload: (downloadId: string) => Promise<void>;
  clearError: () => void;
  clearActiveDownload: () => void;
};

/** What a job the user cancelled rejects with: no failure, so nothing reports it as one. */
export class DownloadCancelled extends Error {
  constructor() {
    super("Download cancelled");
    this.name = "DownloadCancelled";
  }
}

export function isDownloadCancelled(error: unknown): boolean {
  return error instanceof DownloadCancelled;
}

function job(downloadId: string, phase: string, message: string | null, installerPath: string | null = null): ActiveDownload {
  return { downloadId, phase, progress: 0, bytesDownloaded: 0, totalBytes: 0, message, installerPath };
}

export const useSidefxBuildsStore = create<SidefxBuildsState>((set, get) => {
  let unlisten: UnlistenFn | null = null;
  // The jobs the user asked to cancel, until their command has ended.
  const cancelled = new Set<string>();
  // The jobs the program has reported on: it sends a job's first progress only once the job can
  // be cancelled. A cancel asked before that waits for it, since the program ignores a cancel
  // of a job it has not taken up yet, and the job would go on to its end.
  const announced = new Set<string>();
  const sendCancel = async (downloadId: string) => {
    try {
      await commands.sidefxCancelDownload(downloadId);
    } catch (error) {
      reportUiError("Failed to cancel download", error, { toast: false });
    }
  };
  const dropSubscription = () => {
    const previous = unlisten;
    unlisten = null;
    previous?.().catch(() => undefined);
  };

  /** Runs one job: its initial record, its progress events, and its failure handling. */
  const track = async <T>(initial: ActiveDownload, failureTitle: string, run: () => Promise<T>): Promise<T> => {
    set({ activeDownload: initial, error: null });
    cancelled.delete(initial.downloadId);
    announced.delete(initial.downloadId);
    dropSubscription();
    try {
      unlisten = await events.sideFxProgressEvent.listen((event) => {
        const p = event.payload;
        if (!announced.has(p.downloadId)) {
          announced.add(p.downloadId);
          if (cancelled.has(p.downloadId)) void sendCancel(p.downloadId);
        }
        // A job the user cancelled is no longer shown, whatever it still reports.
        if (cancelled.has(p.downloadId)) return;
        set((state) => ({
          activeDownload: {
            downloadId: p.downloadId,
            phase: p.phase,
            progress: p.progress,
            bytesDownloaded: p.bytesDownloaded,
            totalBytes: p.totalBytes,
            message: p.message ?? null,
            installerPath: state.activeDownload?.installerPath ?? null,
          },
        }));
      });
      const result = await run();
      // A cancel that reached the job too late to stop it: the user still asked for no more.
      if (cancelled.has(initial.downloadId)) {
        set({ error: null, activeDownload: null });
        throw new DownloadCancelled();
      }
      return result;
    } catch (error) {
      if (error instanceof DownloadCancelled) throw error;
      if (cancelled.has(initial.downloadId)) {
        set({ error: null, activeDownload: null });
        throw new DownloadCancelled();
      }
      if (reportSidefxNotLinked(error, failureTitle)) {
        set({ error: null, activeDownload: null });
        throw error;
      }
      const message = errorMessage(error, failureTitle);
      set({ error: message, activeDownload: null });
      throw new Error(message, { cause: error });
    } finally {
      cancelled.delete(initial.downloadId);
      announced.delete(initial.downloadId);
      dropSubscription();
    }
  };

  return {
    buildsResponse: null,
    isFetchingBuilds: false,
    activeDownload: null,
    error: null,
    fetchBuilds: async (version, onlyProduction, organization) => {
      if (get().isFetchingBuilds) return;
      set({ isFetchingBuilds: true });
      try {
        const buildsResponse = await commands.sidefxListBuilds(version || null, onlyProduction ?? null, organization ?? null);
        set({ buildsResponse });
      } catch (error) {
        set({ buildsResponse: null });
        if (!reportSidefxNotLinked(error, "Houdini builds unavailable")) set({ error: errorMessage(error) });
      } finally {
        set({ isFetchingBuilds: false });
      }
    },
    downloadBuild: async (product, version, build, organization) => {
      const id = `${product}-${version}-${build}`;
      const path = await track(job(id, "downloading", null), "Download failed", () =>
        commands.sidefxDownloadBuild(product, version, build, null, organization ?? null),
      );
      set((state) => ({ activeDownload: state.activeDownload ? { ...state.activeDownload, installerPath: path } : null }));
      return path;
    },
    installBuild: async (downloadId, installerPath, version = "", buildNumber = "") => {
      await track(job(downloadId, "installing", "Installing Houdini...", installerPath), "Installation failed", () =>
        commands.sidefxInstallBuild(downloadId, installerPath, true, version, buildNumber),
      );
    },
    installSymbols: async (version, buildNumber, organization) => {
      await track(job(`symbols-${version}-${buildNumber}`, "downloading", "Installing debug symbols..."), "Symbol installation failed", () =>
        commands.sidefxInstallSymbols(version, buildNumber, organization ?? null),
      );
    },
    installViaLauncher: async (version, buildNumber) => {
      const id = `launcher-${version}-${buildNumber}`;
      await track(job(id, "installing", "Launching Houdini Launcher..."), "Launcher install failed", () =>
        commands.sidefxInstallViaLauncher(id, version, buildNumber),
      );
    },
    cancelDownload: async (downloadId) => {
      cancelled.add(downloadId);
      set({ activeDownload: null });
      if (announced.has(downloadId)) await sendCancel(downloadId);
    },
    clearError: () => set({ error: null }),
    clearActiveDownload: () => set({ activeDownload: null }),
  };
});
