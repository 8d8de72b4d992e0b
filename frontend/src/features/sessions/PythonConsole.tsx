// Python run inside one session's Houdini through its bridge; text and output live with the row.
import { useState, type KeyboardEvent } from "react";
import { Button } from "../../components/ui/button";
import { useSessionsStore } from "../../stores/sessions";
import { formatBridgeOutput } from "./session-format";

export function PythonConsole({ sessionId }: { sessionId: string }) {
  const bridgeExec = useSessionsStore((s) => s.bridgeExec);
  const [code, setCode] = useState("");
  const [running, setRunning] = useState(false);
  const [output, setOutput] = useState<string | null>(null);

  const run = async () => {
    if (!code.trim() || running) return;
    setRunning(true);
    try {
      const result = await bridgeExec(sessionId, code);
      if (result) setOutput(formatBridgeOutput(result));
    } finally {
      setRunning(false);
    }
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void run();
    }
  };

  return (
    <div className="mt-3 space-y-2 rounded-md border bg-muted/30 p-3" data-testid="python-console">
      <textarea
        aria-label="Python code"
        className="w-full resize-y rounded-md border bg-background p-2 font-mono text-xs focus:outline-none focus:ring-1 focus:ring-ring"
        rows={3}
        spellCheck={false}
        placeholder="hou.node('/obj').createNode('geo')   —   Cmd/Ctrl+Enter to run"
        value={code}
        onChange={(e) => setCode(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="flex items-center justify-between gap-2">
        <p className="text-xs text-muted-foreground">Runs in this Houdini via the bridge (token-gated).</p>
        <Button size="sm" disabled={running || !code.trim()} onClick={() => void run()}>
          {running ? "Running…" : "Run"}
        </Button>
      </div>
      {output !== null && (
        <pre
          aria-label="Python output"
          className="max-h-48 overflow-auto whitespace-pre-wrap break-words rounded-md bg-background p-2 font-mono text-xs"
        >
          {output}
        </pre>
      )}
    </div>
  );
}
