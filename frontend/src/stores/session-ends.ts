// Which ends of a Houdini session the user must be told about: a crash, or a spawned Houdini
// that quit within seconds of starting (a licence or start-up failure that exits cleanly). An
// end the user asked for (a stop or a restart) is never one of them.
import type { SessionState, SessionView } from "../lib/bindings";
import { sessionTitles } from "./session-titles";

/** A spawned Houdini that exits this soon after its start did not really start. */
export const kQuickExitSeconds = 15;

/** The exit kind the native side records for a process the user asked to stop. */
export const kStoppedExitKind = "killed";

export type SessionEndKind = "crashed" | "quick_exit";

export function isEnded(state: SessionState): boolean {
  return state === "exited" || state === "crashed";
}

export function abnormalEnd(session: SessionView): SessionEndKind | null {
  if (session.state === "crashed") return "crashed";
  if (session.state !== "exited" || session.source !== "spawned" || !session.exit) return null;
  if (session.exit.kind === kStoppedExitKind) return null;
  const started = Date.parse(session.startedAt);
  const ended = Date.parse(session.exit.at);
  if (Number.isNaN(started) || Number.isNaN(ended)) return null;
  return ended - started < kQuickExitSeconds * 1000 ? "quick_exit" : null;
}

/** The one-line headline of an abnormal end. */
export function endHeadline(kind: SessionEndKind): string {
  return kind === "crashed" ? "Houdini crashed" : "Houdini quit right after it started";
}

// POSIX signal numbers as Linux numbers them.
const kSignalNames: Record<number, string> = {
  1: "SIGHUP", 2: "SIGINT", 3: "SIGQUIT", 4: "SIGILL", 5: "SIGTRAP", 6: "SIGABRT", 7: "SIGBUS",
  8: "SIGFPE", 9: "SIGKILL", 10: "SIGUSR1", 11: "SIGSEGV", 12: "SIGUSR2", 13: "SIGPIPE",
  14: "SIGALRM", 15: "SIGTERM", 16: "SIGSTKFLT", 17: "SIGCHLD", 18: "SIGCONT", 19: "SIGSTOP",
  20: "SIGTSTP", 21: "SIGTTIN", 22: "SIGTTOU", 23: "SIGURG", 24: "SIGXCPU", 25: "SIGXFSZ",
  26: "SIGVTALRM", 27: "SIGPROF", 28: "SIGWINCH", 29: "SIGIO", 30: "SIGPWR", 31: "SIGSYS",
};
const kMaxSignal = 64;

/**
 * How an exit code reads. The exit record keeps a signal's end as its negated number (-11);
 * codes that low are never a program's own, and a Windows crash status is far lower still.
 */
export function exitText(code: number): string {
  if (code < 0 && code >= -kMaxSignal) {
    const signal = -code;
    const name = kSignalNames[signal];
    return name ? `ended by signal ${signal} (${name})` : `ended by signal ${signal}`;
  }
  return `ended with exit code ${code}`;
}

/** What happened, in a sentence: which session, and how it ended when that is known. */
export function endDescription(session: SessionView): string {
  const title = sessionTitles(session).shown;
  const code = session.exit?.code;
  if (code != null) return `Houdini for ${title} ${exitText(code)}.`;
  return `Houdini for ${title} ended without an exit code.`;
}
