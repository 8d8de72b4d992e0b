// The logs window's dev-build console: the sequence gate, replay and the lines it writes.
import { describe, expect, test } from "vitest";
import {
  BuildConsole,
  FrameBatchedSink,
  SeqGate,
  errorLine,
  infoLine,
  droppedLinesNote,
  snapshotShowsRunningBuild,
  type BuildStatus,
} from "../../src/features/logs/build-console";
import { isNearBottom, parentFolder } from "../../src/features/logs/report-folder";

function makeConsole() {
  const lines: string[] = [];
  const statuses: BuildStatus[] = [];
  let clears = 0;
  const buildConsole = new BuildConsole(
    { clear: () => void clears++, writeln: (text) => void lines.push(text) },
    (s) => statuses.push(s),
  );
  return { buildConsole, lines, statuses, clears: () => clears };
}

const start = { packages: 2, profile: "debug", seq: 1 };
const line = (seq: number, text: string, stream = "stdout") => ({ stream, text, seq });
const outcome = (seq: number, success: boolean, failedPackage: string | null = null) => ({
  ran: true,
  success,
  packagesBuilt: 2,
  failedPackage,
  logPath: null,
  seq,
});

test("the gate accepts only numbers above the last accepted one", () => {
  const gate = new SeqGate();
  expect([3, 3, 2, 4, 0, -1, 10].map((n) => gate.accept(n))).toEqual([true, false, false, true, false, false, true]);
});

describe("console", () => {
  test("a replay in the middle of a build shows each line once, then the live ones", () => {
    const { buildConsole, lines, statuses } = makeConsole();
    buildConsole.beginReplay();
    // Live lines that arrive while the snapshot is read wait for it.
    buildConsole.deliver({ kind: "line", payload: line(3, "live during replay") });
    buildConsole.replay({ start, lines: [line(2, "compiling"), line(3, "live during replay")], outcome: null, launchError: null, droppedLines: 0 });
    buildConsole.endReplay();
    buildConsole.deliver({ kind: "line", payload: line(4, "warning", "stderr") });
    // A second replay on focus passes nothing already shown.
    buildConsole.beginReplay();
    buildConsole.replay({ start, lines: [line(2, "compiling"), line(3, "live during replay"), line(4, "warning", "stderr")], outcome: null, launchError: null, droppedLines: 0 });
    buildConsole.endReplay();
    expect(lines).toEqual([
      infoLine("Building 2 dev package(s) — profile: debug"),
      "compiling",
      "live during replay",
      errorLine("warning"),
    ]);
    expect(statuses.at(-1)).toEqual({ kind: "building", profile: "debug", packages: 2 });
  });

  test("line styles by stream", () => {
    const { buildConsole, lines } = makeConsole();
    buildConsole.deliver({ kind: "line", payload: line(1, "note", "info") });
    buildConsole.deliver({ kind: "line", payload: line(2, "bad", "stderr") });
    buildConsole.deliver({ kind: "line", payload: line(3, "plain") });
    expect(lines).toEqual(["\u001b[1;36mnote\u001b[0m", "\u001b[31mbad\u001b[0m", "plain"]);
  });

  test.each([
    [outcome(5, true), infoLine("Build succeeded (2 package(s)).")],
    [outcome(5, false, "acme/tools"), errorLine("Build FAILED in acme/tools.")],
    [outcome(5, false), errorLine("Build FAILED.")],
  ])("outcome %#", (payload, written) => {
    const { buildConsole, lines, statuses } = makeConsole();
    buildConsole.deliver({ kind: "outcome", payload });
    expect(lines).toEqual(["", written]);
    expect(statuses.at(-1)).toEqual({ kind: "done", outcome: payload });
  });

  test("a launch error after a successful build keeps the outcome", () => {
    const { buildConsole, lines, statuses } = makeConsole();
    const done = outcome(5, true);
    buildConsole.deliver({ kind: "outcome", payload: done });
    buildConsole.deliver({ kind: "launchError", payload: { message: "Houdini not found", seq: 6 } });
    expect(lines.slice(-2)).toEqual(["", errorLine("Launch failed after build: Houdini not found")]);
    expect(statuses.at(-1)).toEqual({ kind: "launchFailed", outcome: done });
  });

  test("a new build clears the terminal", () => {
    const { buildConsole, clears } = makeConsole();
    buildConsole.deliver({ kind: "start", payload: start });
    buildConsole.deliver({ kind: "start", payload: { ...start, seq: 9 } });
    expect(clears()).toBe(2);
  });

  test("a build has started and not finished", () => {
    expect(snapshotShowsRunningBuild({ start, lines: [], outcome: null, launchError: null, droppedLines: 0 })).toBe(true);
    expect(snapshotShowsRunningBuild({ start, lines: [], outcome: outcome(3, true), launchError: null, droppedLines: 0 })).toBe(false);
    expect(snapshotShowsRunningBuild({ start: null, lines: [], outcome: null, launchError: null, droppedLines: 0 })).toBe(false);
  });
});

describe("lines batched per frame", () => {
  function makeSink(keep = 100) {
    const calls: string[] = [];
    const frames: (() => void)[] = [];
    const sink = new FrameBatchedSink(
      { clear: () => void calls.push("clear"), write: (data) => void calls.push(data) },
      () => keep,
      (run) => void frames.push(run),
    );
    const nextFrame = () => frames.splice(0).forEach((run) => run());
    return { sink, calls, frames, nextFrame };
  }

  test("the lines of one frame go out in one write, in order, each ended by CR LF", () => {
    const { sink, calls, frames, nextFrame } = makeSink();
    sink.writeln("one");
    sink.writeln("");
    sink.writeln(errorLine("three"));
    expect(calls).toEqual([]);
    expect(frames).toHaveLength(1);
    nextFrame();
    sink.writeln("four");
    nextFrame();
    nextFrame();
    expect(calls).toEqual([`one\r\n\r\n${errorLine("three")}\r\n`, "four\r\n"]);
  });

  test("a clear comes after the lines written before it", () => {
    const { sink, calls, nextFrame } = makeSink();
    sink.writeln("old build");
    sink.clear();
    sink.writeln("new build");
    nextFrame();
    expect(calls).toEqual(["old build\r\n", "clear", "new build\r\n"]);
  });

  test("a frame that never comes keeps only the newest lines the terminal could show", () => {
    const { sink, calls, nextFrame } = makeSink(3);
    for (let i = 1; i <= 20; i++) sink.writeln(String(i));
    nextFrame();
    expect(calls).toEqual(["18\r\n19\r\n20\r\n"]);
  });

  test("nothing is written once the terminal is gone", () => {
    const { sink, calls, nextFrame } = makeSink();
    sink.writeln("late");
    sink.dispose();
    nextFrame();
    sink.writeln("later");
    sink.clear();
    expect(calls).toEqual([]);
  });

  test("a whole build through the console reaches the terminal once per frame", () => {
    const { sink, calls, nextFrame } = makeSink();
    const buildConsole = new BuildConsole(sink);
    buildConsole.deliver({ kind: "start", payload: start });
    for (let seq = 2; seq < 52; seq++) buildConsole.deliver({ kind: "line", payload: line(seq, `l${seq}`) });
    buildConsole.deliver({ kind: "outcome", payload: outcome(52, true) });
    nextFrame();
    expect(calls).toHaveLength(2);
    expect(calls[0]).toBe("clear");
    expect(calls[1].split("\r\n")).toEqual([
      infoLine("Building 2 dev package(s) — profile: debug"),
      ...Array.from({ length: 50 }, (_, i) => `l${i + 2}`),
      "",
      infoLine("Build succeeded (2 package(s))."),
      "",
    ]);
  });
});

test.each([
  ["C:\\Users\\ada\\.brackenfold\\logs\\error-reports\\r.zip", "C:\\Users\\ada\\.brackenfold\\logs\\error-reports"],
  ["/home/ada/.brackenfold/logs/error-reports/r.zip", "/home/ada/.brackenfold/logs/error-reports"],
])("the folder of %s", (path, folder) => {
  expect(parentFolder(path)).toBe(folder);
});

test("following the log within 40 px of its end", () => {
  expect(isNearBottom({ scrollHeight: 1000, scrollTop: 560, clientHeight: 400 })).toBe(true);
  expect(isNearBottom({ scrollHeight: 1000, scrollTop: 559, clientHeight: 400 })).toBe(false);
});

test.each([
  [0, null],
  [1, "1 earlier line not kept"],
  [50000, "50000 earlier lines not kept"],
])("%d dropped lines: %s", (count, note) => expect(droppedLinesNote(count)).toBe(note));
