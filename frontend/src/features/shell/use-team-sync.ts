// Runs the team-project sync for the current scope: once in the foreground, then in the
// background at the user's interval, with the sync events subscribed while it lasts.
import { useEffect } from "react";
import { useShallow } from "zustand/react/shallow";
import { commands } from "../../lib/bindings";
import { scopeKey, type Scope } from "../../stores/scope";
import { useSettingsStore } from "../../stores/settings";
import { useSyncStore } from "../../stores/sync";

export function useTeamSync(scope: Scope) {
  const key = scopeKey(scope);
  useEffect(() => {
    if (scope.kind === "personal") {
      commands.stopBackgroundSync().catch(() => undefined);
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
        // reported by the store
      }
      if (cancelled) return;
      const interval = useSettingsStore.getState().syncIntervalSeconds;
      commands.startBackgroundSync(slug, interval).catch(() => undefined);
      try {
        const drop = await useSyncStore.getState().startListeners();
        if (cancelled) drop();
        else dropListeners = drop;
      } catch {
        // no events: the foreground sync still shows the state
      }
    })();
    return () => {
      cancelled = true;
      commands.stopBackgroundSync().catch(() => undefined);
      dropListeners?.();
    };
    // The key says everything the effect needs of the scope.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  return useSyncStore(
    useShallow((s) => ({
      isSyncRunning: s.isSyncRunning,
      lastSyncAt: s.lastSyncAt,
      syncSharedProjects: s.syncSharedProjects,
    })),
  );
}
