// Which ends of a Houdini session the user must be told about: a crash, or a spawned Houdini
// that quit within seconds of starting (a licence or start-up failure that exits cleanly).
import type { SessionView } from "../../lib/bindings";
import { sessionTitles } from "./session-format";

/** A spawned Houdini that exits this soon after its start did not really start. */
export const kQuickExitSeconds = 15;

export type SessionEndKind = "crashed" | "quick_exit";

export function abnormalEnd(session: SessionView): SessionEndKind | null {
  if (session.state === "crashed") return "crashed";
  if (session.state !== "exited" || session.source !== "spawned" || !session.exit) return null;
  const started = Date.parse(session.startedAt);
  const ended = Date.parse(session.exit.at);
  if (Number.isNaN(started) || Number.isNaN(ended)) return null;
  return ended - started < kQuickExitSeconds * 1000 ? "quick_exit" : null;
}

/** The one-line headline of an abnormal end. */
export function endHeadline(kind: SessionEndKind): string {
  return kind === "crashed" ? "Houdini crashed" : "Houdini quit right after it started";
}

/** What happened, in a sentence: which session, and the exit code when there is one. */
export function endDescription(session: SessionView): string {
  const title = sessionTitles(session).shown;
  const code = session.exit?.code;
  if (code != null) return `Houdini for ${title} ended with exit code ${code}.`;
  return `Houdini for ${title} ended without an exit code.`;
}
