// The texts of a session row: its state, the ages of its time stamps, the console's output.
import type { BridgeExec, SessionState, SessionView } from "../../lib/bindings";
import { kStoppedExitKind } from "../../stores/session-ends";
import type { SessionTitles } from "../../stores/session-titles";

export const SESSION_STATE_LABELS: Record<SessionState, { label: string; tone: "amber" | "green" | "muted" | "red" }> = {
  starting: { label: "Starting", tone: "amber" },
  running: { label: "Running", tone: "green" },
  unresponsive: { label: "Unresponsive", tone: "amber" },
  bridge_unavailable: { label: "Bridge unavailable", tone: "muted" },
  exited: { label: "Exited", tone: "muted" },
  crashed: { label: "Crashed", tone: "red" },
};

/** The pill of a session: its state's, except that a session the user stopped reads as stopped. */
export function sessionPill(session: Pick<SessionView, "state" | "exit">): { label: string; tone: "amber" | "green" | "muted" | "red" } {
  if (session.state === "exited" && session.exit?.kind === kStoppedExitKind) return { label: "Stopped", tone: "muted" };
  return SESSION_STATE_LABELS[session.state];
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

/**
 * How much of an output the console shows. Laying out text costs the page about two seconds a
 * megabyte, during which the window answers nothing; the whole stays one press away.
 */
export const kShownOutputChars = 20_000;

export type ShownOutput = { text: string; cut: boolean; total: number };

/** The start of an output, cut at a character boundary, and whether anything was left out. */
export function shownOutput(output: string, limit: number = kShownOutputChars): ShownOutput {
  if (output.length <= limit) return { text: output, cut: false, total: output.length };
  // A UTF-16 surrogate pair is never split in two.
  const end = /[\uD800-\uDBFF]/.test(output[limit - 1]) ? limit - 1 : limit;
  return { text: output.slice(0, end), cut: true, total: output.length };
}

/** What "Copy port and pid" copies. */
export function sessionInfoText(session: Pick<SessionView, "pid" | "port">): string {
  const parts: string[] = [];
  if (session.pid != null) parts.push(`pid ${session.pid}`);
  if (session.port != null) parts.push(`port ${session.port}`);
  return parts.join("  ");
}
