// The dev-build console's rules, apart from the terminal that shows them: the sequence gate,
// what each build event writes, the badge status, and live events held back while a replay
// of the build so far runs.
import type {
  DevBuildLaunchError,
  DevBuildLine,
  DevBuildOutcome,
  DevBuildSnapshot,
  DevBuildStart,
} from "../../lib/bindings";

const ESC = "\u001b";
export const infoLine = (text: string) => `${ESC}[1;36m${text}${ESC}[0m`;
export const errorLine = (text: string) => `${ESC}[31m${text}${ESC}[0m`;

/** Accepts a number only when it is greater than the last accepted one (from 0). */
export class SeqGate {
  private last = 0;
  accept(seq: number): boolean {
    if (!(seq > this.last)) return false;
    this.last = seq;
    return true;
  }
}

export type BuildStatus =
  | { kind: "idle" }
  | { kind: "building"; profile: string; packages: number }
  | { kind: "done"; outcome: DevBuildOutcome }
  | { kind: "launchFailed"; outcome: DevBuildOutcome | null };

/** What the console writes to: the terminal, with line feeds as CR LF. */
export type ConsoleSink = { clear(): void; writeln(text: string): void };

/** The part of the terminal the batched sink writes to. */
export type TerminalWriter = { clear(): void; write(data: string): void };

/**
 * A sink that gathers lines until the next frame and writes them to the terminal in one call:
 * a build can print far more lines a second than one write each lets the terminal take in.
 * Of the lines waiting, only the newest `keep()` are written; the older ones would have
 * scrolled out of the terminal by then anyway, so it ends up showing the same.
 */
export class FrameBatchedSink implements ConsoleSink {
  private pending: string[] = [];
  private scheduled = false;
  private disposed = false;

  constructor(
    private readonly terminal: TerminalWriter,
    private readonly keep: () => number,
    private readonly nextFrame: (run: () => void) => void = (run) => void requestAnimationFrame(run),
  ) {}

  writeln(text: string) {
    if (this.disposed) return;
    this.pending.push(text);
    const keep = Math.max(1, this.keep());
    // Trimmed now and then rather than on every line, so a long build stays linear.
    if (this.pending.length > 2 * keep) this.pending = this.pending.slice(-keep);
    if (this.scheduled) return;
    this.scheduled = true;
    this.nextFrame(() => {
      this.scheduled = false;
      this.flush();
    });
  }

  /** Clears after the lines written before it, as the terminal would have shown them. */
  clear() {
    if (this.disposed) return;
    this.flush();
    this.terminal.clear();
  }

  /** Writes the waiting lines now. */
  flush() {
    if (this.disposed || this.pending.length === 0) return;
    const lines = this.pending.slice(-Math.max(1, this.keep()));
    this.pending = [];
    this.terminal.write(lines.join("\r\n") + "\r\n");
  }

  /** The terminal is gone: nothing more is written. */
  dispose() {
    this.disposed = true;
    this.pending = [];
  }
}

export type BuildDelivery =
  | { kind: "start"; payload: DevBuildStart }
  | { kind: "line"; payload: DevBuildLine }
  | { kind: "outcome"; payload: DevBuildOutcome }
  | { kind: "launchError"; payload: DevBuildLaunchError };

export function outcomeLine(outcome: DevBuildOutcome): string {
  if (outcome.success) return infoLine(`Build succeeded (${outcome.packagesBuilt} package(s)).`);
  const where = outcome.failedPackage ? ` in ${outcome.failedPackage}` : "";
  return errorLine(`Build FAILED${where}.`);
}

export class BuildConsole {
  status: BuildStatus = { kind: "idle" };
  private readonly gate = new SeqGate();
  private replaying = false;
  private readonly queued: BuildDelivery[] = [];

  constructor(
    private readonly sink: ConsoleSink,
    private readonly onStatus: (status: BuildStatus) => void = () => undefined,
    /** How many of the build's first lines the native buffer no longer keeps. */
    private readonly onDroppedLines: (count: number) => void = () => undefined,
  ) {}

  private setStatus(status: BuildStatus) {
    this.status = status;
    this.onStatus(status);
  }

  /** A live event: shown at once, or after the replay under way. */
  deliver(delivery: BuildDelivery) {
    if (this.replaying) this.queued.push(delivery);
    else this.apply(delivery);
  }

  beginReplay() {
    this.replaying = true;
  }

  /** Passes the snapshot's parts through the gate, in the order of a build. */
  replay(snapshot: DevBuildSnapshot | null) {
    if (!snapshot) return;
    if (snapshot.start) this.apply({ kind: "start", payload: snapshot.start });
    for (const line of snapshot.lines ?? []) this.apply({ kind: "line", payload: line });
    if (snapshot.outcome) this.apply({ kind: "outcome", payload: snapshot.outcome });
    if (snapshot.launchError) this.apply({ kind: "launchError", payload: snapshot.launchError });
    // Only the snapshot knows: the live lines of a build never say what the buffer let go.
    if (snapshot.start) this.onDroppedLines(snapshot.droppedLines ?? 0);
  }

  /** Ends the replay and shows what arrived meanwhile, in arrival order. */
  endReplay() {
    this.replaying = false;
    for (const delivery of this.queued.splice(0)) this.apply(delivery);
  }

  private apply(delivery: BuildDelivery) {
    if (!this.gate.accept(delivery.payload.seq)) return;
    switch (delivery.kind) {
      case "start": {
        const { packages, profile } = delivery.payload;
        this.sink.clear();
        this.onDroppedLines(0);
        this.sink.writeln(infoLine(`Building ${packages} dev package(s) — profile: ${profile}`));
        this.setStatus({ kind: "building", profile, packages });
        break;
      }
      case "line": {
        const { stream, text } = delivery.payload;
        this.sink.writeln(stream === "info" ? infoLine(text) : stream === "stderr" ? errorLine(text) : text);
        break;
      }
      case "outcome":
        this.sink.writeln("");
        this.sink.writeln(outcomeLine(delivery.payload));
        this.setStatus({ kind: "done", outcome: delivery.payload });
        break;
      case "launchError":
        this.sink.writeln("");
        this.sink.writeln(errorLine(`Launch failed after build: ${delivery.payload.message}`));
        this.setStatus({
          kind: "launchFailed",
          outcome: this.status.kind === "done" ? this.status.outcome : null,
        });
        break;
    }
  }
}

/** The note over the console when the buffer let the build's first lines go; null when none. */
export function droppedLinesNote(count: number): string | null {
  if (count <= 0) return null;
  return count === 1 ? "1 earlier line not kept" : `${count} earlier lines not kept`;
}

/** A snapshot shows a build under way: started, no outcome yet. */
export function snapshotShowsRunningBuild(snapshot: DevBuildSnapshot | null): boolean {
  return !!snapshot?.start && !snapshot.outcome;
}
