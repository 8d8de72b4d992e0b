// "Build": a terminal showing the current dev-package build, replayed from the native buffer
// on mount, on focus and when the page becomes visible, then live.
import { FitAddon } from "@xterm/addon-fit";
import { Terminal } from "@xterm/xterm";
import "@xterm/xterm/css/xterm.css";
import { useEffect, useRef, useState } from "react";
import {
  BuildConsole,
  droppedLinesNote,
  FrameBatchedSink,
  snapshotShowsRunningBuild,
  type BuildDelivery,
  type BuildStatus,
} from "./build-console";
import { commands, events, type UnlistenFn } from "../../lib/bindings";
import { isNativeHost } from "../../lib/native/host";
import { cn } from "../../components/ui/cn";

const SCROLLBACK = 10000;

export function BuildStatusBadge({ status }: { status: BuildStatus }) {
  const pill = "inline-flex items-center gap-1.5 rounded-full px-2 py-0.5 text-[11px] font-medium";
  switch (status.kind) {
    case "building":
      return (
        <span className={cn(pill, "bg-amber-500/15 text-amber-400")}>
          <span className="size-1.5 animate-pulse rounded-full bg-amber-400" />
          Building · {status.profile}
        </span>
      );
    case "launchFailed":
      return <span className={cn(pill, "bg-red-500/15 text-red-400")}>Launch failed</span>;
    case "done":
      return status.outcome.success ? (
        <span className={cn(pill, "bg-green-500/15 text-green-500")}>Succeeded</span>
      ) : (
        <span className={cn(pill, "bg-red-500/15 text-red-400")}>Failed</span>
      );
    default:
      return null;
  }
}

export function DevBuildConsole({ onBuildRunning }: { onBuildRunning: () => void }) {
  const containerRef = useRef<HTMLDivElement>(null);
  const [status, setStatus] = useState<BuildStatus>({ kind: "idle" });
  const [droppedLines, setDroppedLines] = useState(0);
  const runningRef = useRef(onBuildRunning);
  runningRef.current = onBuildRunning;

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    const terminal = new Terminal({
      convertEol: true,
      fontSize: 12,
      fontFamily: 'ui-monospace, SFMono-Regular, Menlo, Consolas, "Liberation Mono", monospace',
      scrollback: SCROLLBACK,
      theme: { background: "#0b0f0d", foreground: "#d6e2dc" },
    });
    const fit = new FitAddon();
    terminal.loadAddon(fit);
    terminal.open(container);
    const refit = () => {
      if (container.clientWidth === 0 || container.clientHeight === 0) return;
      fit.fit();
      terminal.refresh(0, terminal.rows - 1);
    };
    refit();
    const observer = new ResizeObserver(refit);
    observer.observe(container);

    const sink = new FrameBatchedSink(terminal, () => SCROLLBACK + terminal.rows);
    const buildConsole = new BuildConsole(sink, setStatus, setDroppedLines);
    let alive = true;
    const unlisteners: UnlistenFn[] = [];

    const replay = async () => {
      buildConsole.beginReplay();
      try {
        const snapshot = await commands.devBuildSnapshot();
        if (!alive) return;
        if (snapshotShowsRunningBuild(snapshot)) runningRef.current();
        buildConsole.replay(snapshot);
      } catch {
        // the next focus tries again
      } finally {
        if (alive) {
          buildConsole.endReplay();
          sink.flush();
          terminal.refresh(0, terminal.rows - 1);
        }
      }
    };

    if (isNativeHost()) {
      const deliver = (delivery: BuildDelivery) => buildConsole.deliver(delivery);
      buildConsole.beginReplay();
      Promise.all([
        events.devBuildStart.listen((e) => {
          runningRef.current();
          if (e.payload) deliver({ kind: "start", payload: e.payload });
        }),
        events.devBuildLine.listen((e) => e.payload && deliver({ kind: "line", payload: e.payload })),
        events.devBuildOutcome.listen((e) => e.payload && deliver({ kind: "outcome", payload: e.payload })),
        events.devBuildLaunchError.listen(
          (e) => e.payload && deliver({ kind: "launchError", payload: e.payload }),
        ),
      ])
        .then((list) => {
          if (alive) unlisteners.push(...list);
          else list.forEach((u) => u().catch(() => undefined));
        })
        .catch(() => undefined)
        .finally(() => void replay());
    }
    const onAttention = () => void replay();
    window.addEventListener("focus", onAttention);
    document.addEventListener("visibilitychange", onAttention);

    return () => {
      alive = false;
      window.removeEventListener("focus", onAttention);
      document.removeEventListener("visibilitychange", onAttention);
      unlisteners.forEach((u) => u().catch(() => undefined));
      observer.disconnect();
      sink.dispose();
      terminal.dispose();
    };
  }, []);

  const note = droppedLinesNote(droppedLines);
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="flex items-center gap-2">
        <span className="text-xs text-muted-foreground">Dev package build</span>
        <BuildStatusBadge status={status} />
      </div>
      <div className="flex min-h-0 flex-1 flex-col gap-1 rounded-md bg-console p-2">
        {note && (
          <p className="text-xs text-muted-foreground" data-testid="build-console-dropped">
            {note}
          </p>
        )}
        <div ref={containerRef} className="min-h-0 w-full flex-1" data-testid="build-console" />
      </div>
    </div>
  );
}
