// The texts of a session row: its state, the ages of its time stamps, the console's output.
import type { BridgeExec, SessionState, SessionView } from "../../lib/bindings";
import type { SessionTitles } from "../../stores/session-titles";

export const SESSION_STATE_LABELS: Record<SessionState, { label: string; tone: "amber" | "green" | "muted" | "red" }> = {
  starting: { label: "Starting", tone: "amber" },
  running: { label: "Running", tone: "green" },
  unresponsive: { label: "Unresponsive", tone: "amber" },
  bridge_unavailable: { label: "Bridge unavailable", tone: "muted" },
  exited: { label: "Exited", tone: "muted" },
  crashed: { label: "Crashed", tone: "red" },
};

export function isEnded(state: SessionState): boolean {
  return state === "exited" || state === "crashed";
}

/** The name to send for what was typed: null for nothing, the default title or the project. */
export function customNameFromInput(text: string, titles: SessionTitles): string | null {
  const trimmed = text.trim();
  if (!trimmed || trimmed === titles.defaultTitle || trimmed === titles.project) return null;
  return trimmed;
}

export function formatSessionAge(timestamp: string | null | undefined, now: number = Date.now()): string {
  if (!timestamp) return "—";
  const at = Date.parse(timestamp);
  if (Number.isNaN(at)) return "—";
  const n = Math.max(0, Math.round((now - at) / 1000));
  if (n < 60) return `${n}s ago`;
  if (n < 3600) return `${Math.floor(n / 60)}m ago`;
  if (n < 86400) return `${Math.floor(n / 3600)}h ago`;
  return `${Math.floor(n / 86400)}d ago`;
}

export function formatBridgeOutput(result: BridgeExec): string {
  const lines: string[] = [];
  const withoutNewline = (text: string) => (text.endsWith("\n") ? text.slice(0, -1) : text);
  if (result.stdout) lines.push(withoutNewline(result.stdout));
  if (result.stderr) lines.push(withoutNewline(result.stderr));
  if (result.error) {
    lines.push(result.traceback ?? result.error);
  } else if (result.result !== undefined && result.result !== null) {
    lines.push(typeof result.result === "string" ? result.result : JSON.stringify(result.result));
  }
  const text = lines.join("\n").trim();
  return text || "(no output)";
}

/** What "Copy port and pid" copies. */
export function sessionInfoText(session: Pick<SessionView, "pid" | "port">): string {
  const parts: string[] = [];
  if (session.pid != null) parts.push(`pid ${session.pid}`);
  if (session.port != null) parts.push(`port ${session.port}`);
  return parts.join("  ");
}
