// Team-project sync of the current organization: the foreground sync, the background loop on
// the native side with its two events, and the package state the loop reports per project.
import { create } from "zustand";
import { commands, events, type SharedProjectCache, type UnlistenFn } from "../lib/bindings";
import { reportUiError } from "./report";
import { runAction } from "./actions";
import { useScopeStore } from "./scope";
import { useTeamsStore } from "./teams";
import { noteServiceAnswered } from "./service-answers";

export type PackageSyncStatus = { status: string; message: string | null };

type SyncState = {
  /**
   * The team projects of each organization as its last sync in this run returned them: kept
   * across scope switches, so that an organization the service cannot be reached for still shows
   * what was last synced.
   */
  cachedProjects: SharedProjectCache[];
  packageSyncStatus: Record<string, PackageSyncStatus>;
  isSyncRunning: boolean;
  lastSyncAt: string | null;
  /** Why the last foreground sync failed; null once one succeeds. */
  syncError: string | null;
  loading: Record<string, boolean>;
  error: string | null;
  /** Resolves to the ids the sync found new or changed. */
  syncSharedProjects: (orgSlug: string) => Promise<string[]>;
  startBackgroundSync: (orgSlug: string, intervalSeconds?: number) => Promise<void>;
  stopBackgroundSync: () => Promise<void>;
  /** Subscribes the two sync events; resolves to the function that drops them. */
  initEventListeners: () => Promise<() => void>;
  /** Ends the current organization's sync state; keeps what each organization last synced. */
  reset: () => void;
  /** Everything, on sign-out. */
  resetAll: () => void;
};

// What a sync that is not running leaves: no statuses, no errors, nothing loading. What each
// organization last synced (`cachedProjects`) is not part of it.
const kIdleSyncState = {
  packageSyncStatus: {},
  isSyncRunning: false,
  lastSyncAt: null,
  syncError: null,
  loading: {},
  error: null,
} satisfies Partial<SyncState>;

export const useSyncStore = create<SyncState>((set) => ({
  cachedProjects: [],
  ...kIdleSyncState,
  syncSharedProjects: async (orgSlug) => {
    const result = await runAction(
      set,
      async () => {
        const synced = await commands.syncSharedProjects(orgSlug);
        set((state) => ({
          cachedProjects: [
            ...state.cachedProjects.filter((cached) => cached.organizationSlug !== orgSlug),
            ...synced.projects,
          ],
          lastSyncAt: new Date().toISOString(),
        }));
        noteServiceAnswered();
        return synced.updatedIds;
      },
      { loading: { key: "syncShared" }, errorKey: "syncError", rethrow: true },
    );
    return result ?? [];
  },
  startBackgroundSync: async (orgSlug, intervalSeconds = 60) => {
    await runAction(
      set,
      async () => {
        await commands.startBackgroundSync(orgSlug, intervalSeconds);
        set({ isSyncRunning: true });
      },
      { errorLabel: "Failed to start background sync" },
    );
  },
  stopBackgroundSync: async () => {
    try {
      await commands.stopBackgroundSync();
    } catch (error) {
      reportUiError("Failed to stop background sync", error, { toast: false });
    } finally {
      set({ isSyncRunning: false });
    }
  },
  initEventListeners: async () => {
    const unlisteners: UnlistenFn[] = [];
    unlisteners.push(
      await events.sharedProjectUpdatedEvent.listen((e) => {
        const scope = useScopeStore.getState().scope;
        if (scope.kind !== "organization" || scope.slug !== e.payload?.orgSlug) return;
        useTeamsStore
          .getState()
          .fetchTeamProjects(scope.slug)
          .catch((error) =>
            reportUiError("Team projects refresh after sync event failed", error, { toast: false }),
          );
      }),
    );
    unlisteners.push(
      await events.packageSyncProgressEvent.listen((e) => {
        const payload = e.payload;
        if (!payload) return;
        set((state) => ({
          packageSyncStatus: {
            ...state.packageSyncStatus,
            [payload.projectId]: { status: payload.status, message: payload.message ?? null },
          },
        }));
      }),
    );
    return () => unlisteners.forEach((unlisten) => unlisten().catch(() => undefined));
  },
  reset: () => set(kIdleSyncState),
  resetAll: () => set({ ...kIdleSyncState, cachedProjects: [] }),
}));
