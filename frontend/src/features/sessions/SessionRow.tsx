// One followed Houdini session: its title (renamed in place), state, scene and vitals, with its
// actions and, when open, its Python console.
import { Check, Copy, Crosshair, History, RotateCcw, Square, Terminal } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { cn } from "../../components/ui/cn";
import { ConfirmDialog } from "../../components/ui/confirm-dialog";
import { Tooltip } from "../../components/ui/tooltip";
import type { SessionView } from "../../lib/bindings";
import { reportUiError } from "../../stores/report";
import { useSessionsStore } from "../../stores/sessions";
import { PythonConsole } from "./PythonConsole";
import {
  customNameFromInput,
  formatSessionAge,
  sessionInfoText,
  sessionPill,
} from "./session-format";
import { isEnded } from "../../stores/session-ends";
import { sessionTitles } from "../../stores/session-titles";

const kToneClasses = {
  amber: "border-transparent bg-amber-500/15 text-amber-400",
  green: "border-transparent bg-emerald-500/15 text-emerald-400",
  muted: "border-transparent bg-muted text-muted-foreground",
  red: "border-transparent bg-destructive text-destructive-foreground",
} as const;

function IconButton({
  label,
  onClick,
  active,
  destructive,
  children,
}: {
  label: string;
  onClick: () => void;
  active?: boolean;
  destructive?: boolean;
  children: ReactNode;
}) {
  return (
    <Tooltip content={label}>
      <Button
        variant="ghost"
        size="icon"
        aria-label={label}
        aria-pressed={active}
        className={cn("size-8", active && "bg-accent", destructive && "text-destructive hover:text-destructive")}
        onClick={onClick}
      >
        {children}
      </Button>
    </Tooltip>
  );
}

type Confirm = "restart" | "stop" | null;

export const kNoBridgeAccess =
  "No Python console: this Houdini was running before Brackenfold restarted, and the bridge only answers the access it was given then. Connect it again from the Houdini shelf to use the console.";

export function SessionRow({ session }: { session: SessionView }) {
  const { kill, restart, focus, setName, recover } = useSessionsStore.getState();
  const titles = sessionTitles(session);
  const ended = isEnded(session.state);
  const [editing, setEditing] = useState(false);
  // Set synchronously, so that the blur of a field that Enter or Escape closed commits nothing.
  const editingRef = useRef(false);
  const [draft, setDraft] = useState("");
  const [consoleOpen, setConsoleOpen] = useState(false);
  const [copied, setCopied] = useState(false);
  const [confirm, setConfirm] = useState<Confirm>(null);
  const [pending, setPending] = useState(false);
  // The console needs a bridge call to work: a live session whose port is known and whose access
  // this run holds (a session re-adopted after a restart has none until it checks in again).
  const consoleUsable = !ended && session.port != null && session.bridgeAccess !== false;
  const showConsole = consoleOpen && consoleUsable;
  const pill = sessionPill(session);

  const startEditing = () => {
    setDraft(titles.shown);
    editingRef.current = true;
    setEditing(true);
  };
  const cancel = () => {
    editingRef.current = false;
    setEditing(false);
  };
  const commit = () => {
    if (!editingRef.current) return;
    cancel();
    const next = customNameFromInput(draft, titles);
    if (next !== (session.customName ?? null)) void setName(session.sessionId, next);
  };
  const copyInfo = async () => {
    try {
      await navigator.clipboard.writeText(sessionInfoText(session));
      setCopied(true);
      setTimeout(() => setCopied(false), 1500);
    } catch (error) {
      reportUiError("Failed to copy session info", error);
    }
  };
  const runConfirmed = async () => {
    setPending(true);
    try {
      if (confirm === "restart") await restart(session.sessionId);
      else await kill(session.sessionId);
    } finally {
      setPending(false);
      setConfirm(null);
    }
  };

  return (
    <li className="rounded-lg border bg-card p-4" data-session-id={session.sessionId}>
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0 flex-1">
          {/* The badges wrap under a title that needs the room, in a narrow window. */}
          <div className="flex flex-wrap items-center gap-x-2 gap-y-1">
            {editing ? (
              <input
                aria-label="Session name"
                autoFocus
                maxLength={120}
                className="min-w-0 flex-1 basis-40 rounded-md border bg-background px-2 py-1 text-sm font-semibold"
                placeholder={titles.defaultTitle}
                value={draft}
                onChange={(e) => setDraft(e.target.value)}
                onBlur={commit}
                onKeyDown={(e) => {
                  if (e.key === "Enter") commit();
                  if (e.key === "Escape") cancel();
                }}
              />
            ) : (
              <Tooltip content="Click to rename">
                <button
                  type="button"
                  className="max-w-full truncate text-left text-sm font-semibold hover:underline"
                  onClick={startEditing}
                >
                  {titles.shown}
                </button>
              </Tooltip>
            )}
            <Badge className={cn("shrink-0", kToneClasses[pill.tone])}>{pill.label}</Badge>
            {/* A connection and a heartbeat are marks of a running Houdini: an ended one has neither. */}
            {session.source === "adopted" && !ended && (
              <Badge variant="outline" className="shrink-0">
                Connected
              </Badge>
            )}
          </div>
          {titles.shown !== titles.defaultTitle && (
            <p className="truncate text-xs text-muted-foreground">{titles.project}</p>
          )}
          <p className="mt-1 truncate text-xs text-muted-foreground [direction:rtl] text-left" title={session.hipFile ?? undefined}>
            <bdi>{session.hipFile ?? "No scene loaded"}</bdi>
          </p>
          <p className="mt-1 flex flex-wrap gap-x-3 text-xs text-muted-foreground">
            <span>pid {session.pid ?? "—"}</span>
            <span>port {session.port ?? "—"}</span>
            <span data-testid="session-up" title={session.startedAt ? `Started ${new Date(session.startedAt).toLocaleString()}` : undefined}>
              up {formatSessionAge(session.startedAt)}
            </span>
            <span data-testid="session-heartbeat">heartbeat {ended ? "—" : formatSessionAge(session.lastHeartbeat)}</span>
            {session.activity && <span>· {session.activity}</span>}
            {session.exit && <span>· exit: {session.exit.kind}</span>}
          </p>
          {!ended && session.bridgeAccess === false && (
            <p className="mt-1 text-xs text-muted-foreground" data-testid="console-unavailable">
              {kNoBridgeAccess}
            </p>
          )}
        </div>
        {/* Up to half the row; more buttons than fit go to a second line. */}
        <div className="flex max-w-[50%] shrink-0 flex-wrap items-center justify-end gap-1">
          {(session.pid != null || session.port != null) && (
            <IconButton label="Copy port and pid" onClick={() => void copyInfo()}>
              {copied ? <Check /> : <Copy />}
            </IconButton>
          )}
          {consoleUsable && (
            <IconButton label="Python console" active={consoleOpen} onClick={() => setConsoleOpen((o) => !o)}>
              <Terminal />
            </IconButton>
          )}
          {ended && (
            <IconButton label="Recover autosave" onClick={() => void recover()}>
              <History />
            </IconButton>
          )}
          {!ended && (
            <IconButton label="Focus window" onClick={() => void focus(session.sessionId)}>
              <Crosshair />
            </IconButton>
          )}
          {ended ? (
            <IconButton label="Restart (relaunch Houdini)" onClick={() => void restart(session.sessionId)}>
              <RotateCcw />
            </IconButton>
          ) : (
            <IconButton label="Restart Houdini" onClick={() => setConfirm("restart")}>
              <RotateCcw />
            </IconButton>
          )}
          {!ended && (
            <IconButton label="Stop Houdini" destructive onClick={() => setConfirm("stop")}>
              <Square />
            </IconButton>
          )}
        </div>
      </div>
      {showConsole && <PythonConsole sessionId={session.sessionId} />}
      <ConfirmDialog
        open={confirm !== null}
        onOpenChange={(open) => {
          if (!open && !pending) setConfirm(null);
        }}
        destructive
        title={confirm === "restart" ? "Restart this Houdini session?" : "Stop this Houdini session?"}
        description={
          <>
            Houdini for <strong>{titles.shown}</strong> will{" "}
            {confirm === "restart" ? "close and reopen" : "close"}. Any unsaved changes in the current scene will
            be lost.
          </>
        }
        confirmLabel={confirm === "restart" ? "Restart" : "Stop"}
        pendingLabel={confirm === "restart" ? "Restarting..." : "Stopping..."}
        pending={pending}
        onConfirm={() => void runConfirmed()}
      />
    </li>
  );
}
