// The Sessions tab: every Houdini the native registry follows, listed again on each change.
import { MonitorPlay, RefreshCw } from "lucide-react";
import { useEffect } from "react";
import { Button } from "../../components/ui/button";
import { cn } from "../../components/ui/cn";
import { EmptyState } from "../../components/ui/empty-state";
import { ScrollBody } from "../../components/ui/scroll-page";
import { useTick } from "../../lib/use-tick";
import { useSessionsStore } from "../../stores/sessions";
import { EndedSessionNotice } from "./EndedSessionNotice";
import { SessionRow } from "./SessionRow";

export function SessionsView() {
  // Every second while the tab is shown, so that the rows' ages keep counting between the
  // heartbeats that re-list them.
  useTick(1000);
  const sessions = useSessionsStore((s) => s.sessions);
  const isLoading = useSessionsStore((s) => s.isLoading);
  const ended = useSessionsStore((s) => s.ended);

  // The shell follows the session events for the whole window (useSessionWatch); the tab only
  // asks for a fresh list, with its loading state, when it is opened.
  useEffect(() => {
    void useSessionsStore.getState().refresh();
  }, []);

  return (
    <ScrollBody>
      {/* What runs now, which a picture of the window kept for the next start cannot know. */}
      <div className="mx-auto flex w-full max-w-4xl flex-col gap-4 p-6" data-live="">
        <div className="flex items-center justify-between">
          <p className="text-sm text-muted-foreground">
            {sessions.length} {sessions.length === 1 ? "session" : "sessions"}
          </p>
          <Button
            variant="outline"
            size="sm"
            disabled={isLoading}
            onClick={() => void useSessionsStore.getState().refresh()}
          >
            <RefreshCw className={cn(isLoading && "animate-spin")} />
            Refresh
          </Button>
        </div>
        {ended.length > 1 && (
          <div className="flex justify-end">
            <Button variant="ghost" size="sm" onClick={() => useSessionsStore.getState().dismissAllEnded()}>
              Dismiss all ({ended.length})
            </Button>
          </div>
        )}
        {ended.length > 0 && (
          <ul className="flex flex-col gap-3" aria-label="Ended sessions">
            {ended.map((e) => (
              <EndedSessionNotice key={e.session.sessionId} ended={e} />
            ))}
          </ul>
        )}
        {sessions.length === 0 ? (
          ended.length === 0 && (
            <EmptyState
              icon={<MonitorPlay className="size-7 text-muted-foreground" aria-hidden="true" />}
              title="No active Houdini sessions"
              description="Launch a project to start a tracked session. Externally-launched Houdini can be connected from the Houdini shelf."
            />
          )
        ) : (
          <ul className="flex flex-col gap-3">
            {sessions.map((session) => (
              <SessionRow key={session.sessionId} session={session} />
            ))}
          </ul>
        )}
      </div>
    </ScrollBody>
  );
}
