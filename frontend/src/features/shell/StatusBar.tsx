// The bottom bar: version, progress or notification, and sync / refresh or the update item.
import { RefreshCw } from "lucide-react";
import { useEffect, useState } from "react";
import { StatusToast } from "../notifications/StatusToast";
import { UpdateIndicator } from "../update/UpdateIndicator";
import { SyncMark } from "./SyncMark";
import { Spinner } from "../../components/ui/spinner";
import { DeferredTooltip } from "../../components/ui/deferred-popups";
import { afterNextPaintOr } from "../../lib/after-paint";
import { isNativeHost } from "../../lib/native/host";
import { useTick } from "../../lib/use-tick";
import { keepAnswer, readKept } from "../../stores/kept-answers";
import { useProjectsStore } from "../../stores/projects";
import { useTeamsStore } from "../../stores/teams";
import { progressText } from "../projects/launch/launch-progress";
import type { Scope } from "../../stores/scope";
import { useUpdateStore } from "../../stores/update";

const kVersionLatestMs = 1000;
/** Where the version the program last gave is kept for the next start. */
export const kKeptVersionKey = "brackenfold-app-version";

// The version the last run showed, which the start's picture shows too: the bar keeps it until
// this run's answer is in, which at a busy start comes many seconds after the takeover.
function keptVersion(): string | null {
  return readKept(kKeptVersionKey, (kept) => (typeof kept === "string" && kept !== "" ? kept : null));
}

function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(() => (isNativeHost() ? keptVersion() : null));
  useEffect(() => {
    if (!isNativeHost()) return;
    let alive = true;
    // After the window's first paint, which loading the module and asking would compete with.
    const cancel = afterNextPaintOr(kVersionLatestMs, () => {
      import("../../lib/native/app-version")
        .then(({ getVersion }) => getVersion())
        .then((v) => {
          keepAnswer(kKeptVersionKey, v);
          if (alive) setVersion(v);
        })
        .catch(() => undefined);
    });
    return () => {
      alive = false;
      cancel();
    };
  }, []);
  return version;
}

function LaunchProgressIndicator() {
  const launch = useProjectsStore((s) => s.activeLaunch);
  const preparation = useProjectsStore((s) => s.activePreparation);
  const projects = useProjectsStore((s) => s.projects);
  const allTeamProjects = useTeamsStore((s) => s.allTeamProjects);
  const teamProjects = useTeamsStore((s) => s.teamProjects);
  const projectId = launch?.projectId ?? preparation?.projectId;
  const name =
    projects.find((p) => p.id === projectId)?.name ??
    allTeamProjects.find((p) => p.id === projectId)?.name ??
    teamProjects.find((p) => p.id === projectId)?.name;
  const text = progressText(name, preparation, launch) ?? "Working...";
  return (
    <span title={text} className="min-w-0 truncate" data-testid="launch-progress">
      <Spinner size="sm" label={text} className="min-w-0 truncate" />
    </span>
  );
}

export function StatusBar({
  scope,
  isSyncRunning,
  lastSyncAt,
  onRefresh,
}: {
  scope: Scope;
  isSyncRunning: boolean;
  lastSyncAt: string | null;
  onRefresh: () => void;
}) {
  const version = useAppVersion();
  const phase = useUpdateStore((s) => s.phase);
  const busy = useProjectsStore((s) => s.activeLaunch !== null || s.activePreparation !== null);
  // Every minute, so that "Synced 3m ago" stays true.
  useTick(60000);
  return (
    <footer
      aria-live="polite"
      className="flex h-7 shrink-0 items-center gap-3 border-t bg-muted/30 px-3 text-[11px] text-muted-foreground"
    >
      <span className="shrink-0">{version ? `v${version}` : ""}</span>
      <div className="flex min-w-0 flex-1 items-center">{busy ? <LaunchProgressIndicator /> : <StatusToast />}</div>
      <div className="flex shrink-0 items-center gap-2">
        {phase !== "idle" ? (
          <UpdateIndicator />
        ) : isSyncRunning ? (
          <Spinner size="sm" label="Syncing..." />
        ) : (
          <>
            <SyncMark scope={scope} lastSyncAt={lastSyncAt} />
            <DeferredTooltip content="Refresh all data & check for updates">
              <button
                type="button"
                aria-label="Refresh all data & check for updates"
                className="hover:text-foreground"
                onClick={onRefresh}
              >
                <RefreshCw className="size-3" aria-hidden="true" />
              </button>
            </DeferredTooltip>
          </>
        )}
      </div>
    </footer>
  );
}
