// "App": the tail of the application log, read every two seconds, following its end unless
// the user scrolled up.
import { useEffect, useRef, useState } from "react";
import { isNearBottom } from "./report-folder";
import { commands } from "../../lib/bindings";
import { isNativeHost } from "../../lib/native/host";

export const kLogPollMs = 2000;
const kEmpty = "No log output yet.";
const kLoading = "Loading log…";

export function AppLogView() {
  const [text, setText] = useState(kLoading);
  const [repaint, setRepaint] = useState(false);
  const blockRef = useRef<HTMLPreElement>(null);
  const followRef = useRef(true);
  const wasNearRef = useRef(true);

  useEffect(() => {
    if (!isNativeHost()) return;
    let alive = true;
    const poll = async () => {
      try {
        const log = await commands.readAppLog(null);
        if (!alive) return;
        const block = blockRef.current;
        wasNearRef.current = block ? isNearBottom(block) : true;
        setText(log === "" ? kEmpty : log);
        setRepaint((r) => !r);
      } catch {
        // the next poll tries again
      }
    };
    void poll();
    const timer = setInterval(poll, kLogPollMs);
    // The window's page is loaded hidden, where its timers are held back: it reads the log again
    // as soon as it is shown instead of at the next tick.
    const onShown = () => {
      if (document.visibilityState === "visible") void poll();
    };
    document.addEventListener("visibilitychange", onShown);
    window.addEventListener("focus", onShown);
    return () => {
      alive = false;
      clearInterval(timer);
      document.removeEventListener("visibilitychange", onShown);
      window.removeEventListener("focus", onShown);
    };
  }, []);

  useEffect(() => {
    const block = blockRef.current;
    if (!block) return;
    if (!followRef.current && wasNearRef.current) followRef.current = true;
    if (followRef.current) block.scrollTop = block.scrollHeight;
  }, [text, repaint]);

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="flex items-center justify-between">
        <span className="text-xs text-muted-foreground">~/.brackenfold/logs/brackenfold.log</span>
        <button
          type="button"
          className="text-xs text-primary hover:underline"
          onClick={() => commands.openLogsDir().catch(() => undefined)}
        >
          Reveal folder
        </button>
      </div>
      <pre
        ref={blockRef}
        data-testid="app-log"
        aria-busy={text === kLoading}
        onScroll={(e) => {
          followRef.current = isNearBottom(e.currentTarget);
        }}
        // The alternating opacity makes the web view repaint a block that only its text changed.
        style={{ opacity: repaint ? 0.999 : 1 }}
        className="min-h-0 flex-1 overflow-auto rounded-md bg-console p-3 font-mono text-xs break-all whitespace-pre-wrap text-console-foreground"
      >
        {text}
      </pre>
    </div>
  );
}
