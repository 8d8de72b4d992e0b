// Runs the team-project sync for the current scope: once in the foreground, then in the
// background at the user's interval, with the sync events subscribed while it lasts.
import { useEffect } from "react";
import { useShallow } from "zustand/react/shallow";
import { scopeKey, type Scope } from "../../stores/scope";
import { useSettingsStore } from "../../stores/settings";
import { useSyncStore } from "../../stores/sync";

export function useTeamSync(scope: Scope) {
  const key = scopeKey(scope);
  useEffect(() => {
    if (scope.kind === "personal") {
      void useSyncStore.getState().stopBackgroundSync();
      useSyncStore.getState().reset();
      return;
    }
    const slug = scope.slug;
    let cancelled = false;
    let dropListeners: (() => void) | null = null;
    (async () => {
      try {
        await useSyncStore.getState().syncSharedProjects(slug);
      } catch {
        // the next pass of the background loop catches up
      }
      if (cancelled) return;
      const interval = useSettingsStore.getState().syncIntervalSeconds;
      await useSyncStore.getState().startBackgroundSync(slug, interval);
      try {
        const drop = await useSyncStore.getState().initEventListeners();
        if (cancelled) drop();
        else dropListeners = drop;
      } catch {
        // no events: the foreground sync still shows the state
      }
    })();
    return () => {
      cancelled = true;
      void useSyncStore.getState().stopBackgroundSync();
      dropListeners?.();
    };
    // The key says everything the effect needs of the scope.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  return useSyncStore(
    useShallow((s) => ({
      isSyncRunning: s.isSyncRunning,
      isSyncing: s.loading.syncShared === true,
      lastSyncAt: s.lastSyncAt,
      syncSharedProjects: s.syncSharedProjects,
    })),
  );
}
