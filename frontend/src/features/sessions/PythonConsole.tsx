// Python run inside one session's Houdini through its bridge; text and output live with the row.
// A large output shows its start, with the whole one press away on the clipboard.
import { useMemo, useState, type KeyboardEvent } from "react";
import { Button } from "../../components/ui/button";
import { reportUiError } from "../../stores/report";
import { useSessionsStore } from "../../stores/sessions";
import { showToast } from "../../stores/toast";
import { formatBridgeOutput, shownOutput } from "./session-format";

export function PythonConsole({ sessionId }: { sessionId: string }) {
  const bridgeExec = useSessionsStore((s) => s.bridgeExec);
  const [code, setCode] = useState("");
  const [running, setRunning] = useState(false);
  const [output, setOutput] = useState<string | null>(null);
  const shown = useMemo(() => (output === null ? null : shownOutput(output)), [output]);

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
  const copyAll = async () => {
    if (output === null) return;
    try {
      await navigator.clipboard.writeText(output);
      showToast("success", "Output copied", { description: `${output.length.toLocaleString("en-US")} characters` });
    } catch (error) {
      reportUiError("Failed to copy the output", error);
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
      {shown !== null && (
        <pre
          aria-label="Python output"
          className="max-h-48 overflow-auto whitespace-pre-wrap break-words rounded-md bg-background p-2 font-mono text-xs"
        >
          {shown.text}
        </pre>
      )}
      {shown?.cut && (
        <div className="flex items-center justify-between gap-2" data-testid="output-cut">
          <p className="text-xs text-muted-foreground">
            Showing the first {shown.text.length.toLocaleString("en-US")} of {shown.total.toLocaleString("en-US")} characters.
          </p>
          <Button size="sm" variant="outline" onClick={() => void copyAll()}>
            Copy all
          </Button>
        </div>
      )}
    </div>
  );
}
