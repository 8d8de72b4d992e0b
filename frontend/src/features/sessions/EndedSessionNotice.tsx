// A session that ended badly, kept on the Sessions tab after the registry drops it, until the
// user dismisses it: what ended, how, and its launch log one press away.
import { Alert } from "../../components/ui/alert";
import { Button } from "../../components/ui/button";
import { useSessionsStore, launchLogAction, type EndedSession } from "../../stores/sessions";
import { endDescription, endHeadline } from "../../stores/session-ends";

export function EndedSessionNotice({ ended }: { ended: EndedSession }) {
  const { session, kind } = ended;
  const logAction = launchLogAction(session);
  const at = Date.parse(session.exit?.at ?? "");
  return (
    <li data-ended-session-id={session.sessionId}>
      <Alert variant="error" title={endHeadline(kind)}>
        <p>
          {endDescription(session)}
          {!Number.isNaN(at) && ` (${new Date(at).toLocaleTimeString()})`}
        </p>
        <div className="mt-2 flex flex-wrap gap-2">
          <Button variant="outline" size="sm" onClick={logAction.onClick}>
            {logAction.label}
          </Button>
          <Button variant="outline" size="sm" onClick={() => void useSessionsStore.getState().recover()}>
            Recover autosave
          </Button>
          <Button variant="ghost" size="sm" onClick={() => useSessionsStore.getState().dismissEnded(session.sessionId)}>
            Dismiss
          </Button>
        </div>
      </Alert>
    </li>
  );
}
