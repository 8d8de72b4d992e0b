// Team-project sync of the current organization: the foreground sync, the background sync's
// events and the package-sync state of each project.
import { create } from "zustand";
import { commands, events, type SharedProjectCache, type UnlistenFn } from "../lib/bindings";
import { reportUiError } from "../lib/report";
import { runAction } from "./actions";
import { useScopeStore } from "./scope";
import { useTeamsStore } from "./teams";

export type PackageSyncStatus = { status: string; message: string | null };

type SyncState = {
  cachedProjects: SharedProjectCache[];
  packageSyncStatus: Record<string, PackageSyncStatus>;
  isSyncRunning: boolean;
  lastSyncAt: string | null;
  loading: Record<string, boolean>;
  error: string | null;
  syncSharedProjects: (orgSlug: string) => Promise<void>;
  /** Subscribes the two sync events; resolves to the function that drops them. */
  startListeners: () => Promise<() => void>;
  reset: () => void;
};

export const useSyncStore = create<SyncState>((set) => ({
  cachedProjects: [],
  packageSyncStatus: {},
  isSyncRunning: false,
  lastSyncAt: null,
  loading: {},
  error: null,
  syncSharedProjects: async (orgSlug) => {
    set({ isSyncRunning: true });
    try {
      await runAction(
        set,
        async () => {
          const result = await commands.syncSharedProjects(orgSlug);
          set({ cachedProjects: result.projects, lastSyncAt: new Date().toISOString() });
        },
        { loading: { key: "syncShared" }, errorLabel: "Failed to sync team projects" },
      );
    } finally {
      set({ isSyncRunning: false });
    }
  },
  startListeners: async () => {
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
  reset: () =>
    set({
      cachedProjects: [],
      packageSyncStatus: {},
      isSyncRunning: false,
      lastSyncAt: null,
      loading: {},
      error: null,
    }),
}));
