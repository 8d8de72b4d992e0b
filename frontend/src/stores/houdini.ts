// Houdini on this machine and what can be installed: the installations the native side
// discovers (and their uninstalling), and the version catalogue built from them and from
// SideFX's build list.
import { create } from "zustand";
import {
  commands,
  type HoudiniInstallation,
  type SideFxBuild,
  type SideFxBuildsResponse,
} from "../lib/bindings";
import { isSidefxNotLinked, sidefxReauth } from "../lib/sidefx";
import { reportUiError } from "./report";
import { buildCatalogue, type CatalogueVersion } from "./houdini-catalogue";
import { runAction } from "./actions";
import { keepIfSame } from "./keep-unchanged";
import { noteServiceAnswered } from "./service-answers";
import { keepAnswer, readKept } from "./kept-answers";

/** The longest a failing scan is held back from the rescans that give a maximum age. */
export const kMaxScanBackoffMs = 10 * 60 * 1000;
/** Where the installations of the last scan are kept for the next start. */
export const kLastScanKey = "brackenfold-houdini-last-scan";

// The installations the last scan found, in an earlier run too: what the window shows until this
// run's first scan answers, so that its first screen does not say a prepared project needs its
// Houdini installed and then take that back. None when no scan was kept or it cannot be read.
function readLastScan(): HoudiniInstallation[] | null {
  return readKept(kLastScanKey, (kept) =>
    Array.isArray(kept)
      ? kept.filter(
          (i): i is HoudiniInstallation =>
            typeof i === "object" && i !== null && typeof i.version === "string" && typeof i.isValid === "boolean",
        )
      : null,
  );
}

type HoudiniState = {
  installations: HoudiniInstallation[];
  isLoading: boolean;
  error: string | null;
  installationsScannedAt: number | null;
  /** The installations an earlier scan found, until this run's first scan has settled. */
  lastScan: HoudiniInstallation[] | null;
  versions: CatalogueVersion[];
  buildsByVersion: Record<string, SideFxBuild[]>;
  apiBuilds: SideFxBuildsResponse | null;
  versionsFetchedAt: number | null;
  isFetchingVersions: boolean;
  sidefxLinkRequired: { reauth: boolean } | null;
  /** When the last scan started, whatever came of it. */
  scanAttemptedAt: number | null;
  /** Scans that failed in a row since the last one that succeeded. */
  failedScans: number;
  discoverInstallations: (maxAgeMs?: number) => Promise<void>;
  uninstallInstallation: (path: string) => Promise<void>;
  uninstallInstallations: (paths: string[]) => Promise<void>;
  fetchVersions: (orgSlug?: string | null) => Promise<void>;
  refreshVersions: (orgSlug?: string | null, maxAgeMs?: number) => Promise<void>;
};

export const useHoudiniStore = create<HoudiniState>((set, get) => {
  const rebuildCatalogue = () => {
    const { versions, buildsByVersion } = buildCatalogue(get().installations, get().apiBuilds);
    set({ versions, buildsByVersion });
  };
  return {
    installations: [],
    isLoading: false,
    error: null,
    installationsScannedAt: null,
    lastScan: readLastScan(),
    scanAttemptedAt: null,
    failedScans: 0,
    versions: [],
    buildsByVersion: {},
    apiBuilds: null,
    versionsFetchedAt: null,
    isFetchingVersions: false,
    sidefxLinkRequired: null,
    discoverInstallations: async (maxAgeMs) => {
      const { scanAttemptedAt, failedScans } = get();
      if (maxAgeMs !== undefined && scanAttemptedAt !== null) {
        // Every attempt counts, a failed one too, and each failure in a row doubles the wait, so
        // that a scan that keeps failing is not repeated on every focus of the window.
        const wait = Math.min(maxAgeMs * 2 ** failedScans, Math.max(maxAgeMs, kMaxScanBackoffMs));
        if (Date.now() - scanAttemptedAt < wait) return;
      }
      set({ scanAttemptedAt: Date.now() });
      let failed = true;
      await runAction(
        set,
        async () => {
          const installations = await commands.discoverHoudiniInstallations();
          set((state) => ({
            installations: keepIfSame(state.installations, installations),
            installationsScannedAt: Date.now(),
            lastScan: null,
            failedScans: 0,
          }));
          keepAnswer(kLastScanKey, installations);
          rebuildCatalogue();
          failed = false;
        },
        { loading: "isLoading", errorLabel: "Failed to discover Houdini installations" },
      );
      if (failed) set({ failedScans: get().failedScans + 1, lastScan: null });
    },
    uninstallInstallation: async (path) => {
      await commands.uninstallHoudini(path);
      await get().discoverInstallations();
    },
    uninstallInstallations: async (paths) => {
      await commands.uninstallHoudiniBatch(paths);
      await get().discoverInstallations();
    },
    fetchVersions: async (orgSlug) => {
      if (get().isFetchingVersions) return;
      set({ isFetchingVersions: true });
      try {
        const apiBuilds = await commands.sidefxListBuilds(null, false, orgSlug ?? null);
        set({ apiBuilds, versionsFetchedAt: Date.now(), sidefxLinkRequired: null });
        noteServiceAnswered();
      } catch (error) {
        if (isSidefxNotLinked(error)) {
          set({ sidefxLinkRequired: { reauth: sidefxReauth(error) } });
        } else {
          set({ sidefxLinkRequired: null });
          reportUiError("SideFX builds API unavailable", error, { toast: false });
        }
      } finally {
        set({ isFetchingVersions: false });
        rebuildCatalogue();
      }
    },
    refreshVersions: async (orgSlug, maxAgeMs) => {
      const fetchedAt = get().versionsFetchedAt;
      const fresh = maxAgeMs !== undefined && fetchedAt !== null && Date.now() - fetchedAt < maxAgeMs;
      await Promise.allSettled([
        get().discoverInstallations(maxAgeMs),
        fresh ? Promise.resolve() : get().fetchVersions(orgSlug),
      ]);
    },
  };
});
