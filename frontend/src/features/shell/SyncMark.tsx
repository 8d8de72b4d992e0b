// The status bar's word on syncing: what waits to reach the cloud and why, or when the
// organization last synced. A failed push or sync is shown here for as long as it holds, since
// background failures post no notification. Waiting changes are retried by the projects store;
// a click sends them at once.
import { CloudOff } from "lucide-react";
import { Spinner } from "../../components/ui/spinner";
import { DeferredTooltip } from "../../components/ui/deferred-popups";
import { formatRelativeTime } from "../../lib/relative-time";
import { asSentence } from "../../lib/sentence";
import { useProjectsStore } from "../../stores/projects";
import type { Scope } from "../../stores/scope";
import { useSyncStore } from "../../stores/sync";

export function waitingText(count: number): string {
  return `${count} ${count === 1 ? "project" : "projects"} waiting to sync`;
}

function NotSynced({ label, tooltip, onRetry }: { label: string; tooltip: string; onRetry: () => void }) {
  return (
    <DeferredTooltip content={tooltip}>
      <button
        type="button"
        className="flex items-center gap-1 text-amber-500 hover:underline"
        data-testid="sync-pending"
        onClick={onRetry}
      >
        <CloudOff className="size-3" aria-hidden="true" />
        {label}
      </button>
    </DeferredTooltip>
  );
}

export function SyncMark({ scope, lastSyncAt }: { scope: Scope; lastSyncAt: string | null }) {
  const waiting = useProjectsStore((s) => s.projects.filter((p) => p.syncStatus !== "synced").length);
  const pushError = useProjectsStore((s) => s.pushError);
  const pushing = useProjectsStore((s) => s.loading.syncPush === true);
  const syncError = useSyncStore((s) => s.syncError);

  if (pushing && waiting > 0) return <Spinner size="sm" label="Syncing..." />;
  if (scope.kind === "organization" && syncError) {
    return (
      <NotSynced
        label="Not synced"
        tooltip={`Team projects could not be synced: ${asSentence(syncError)} Showing what was last synced. Click to try again.`}
        onRetry={() => void useSyncStore.getState().syncSharedProjects(scope.slug).catch(() => undefined)}
      />
    );
  }
  if (scope.kind === "personal" && waiting > 0) {
    const reason = pushError ? `: ${asSentence(pushError)}` : ".";
    return (
      <NotSynced
        label={waitingText(waiting)}
        tooltip={`Changes kept on this computer have not reached your account yet${reason} They go out by themselves once the service answers again; click to send them now.`}
        onRetry={() => void useProjectsStore.getState().syncPush()}
      />
    );
  }
  if (scope.kind === "organization" && lastSyncAt) return <span>Synced {formatRelativeTime(lastSyncAt)}</span>;
  return null;
}
