// Settings > General: the loopback remote-control API's switch and its bearer token. The card
// reads the native configuration each time it is shown and keeps it locally.
import { Check, Copy, Eye, EyeOff } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "../../components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/card";
import { Switch } from "../../components/ui/switch";
import { Tooltip } from "../../components/ui/tooltip";
import { commands, type RemoteApiConfig } from "../../lib/bindings";
import { reportUiError } from "../../stores/report";
import { keepOutOfSnapshots } from "../../lib/snapshot-secrets";
import { Code, SettingRow } from "./SettingRow";

const kCopiedMarkMs = 1500;
const kMask = "•".repeat(32);

type Copied = "token" | "baseUrl" | null;

function listenerText(config: RemoteApiConfig | null): string | undefined {
  if (!config) return undefined;
  if (!config.enabled) return "Off — no local HTTP server is bound";
  if (config.running) return `Listening on ${config.baseUrl}`;
  return `Enabled, but the port (${config.port}) is in use — not listening`;
}

export function RemoteApiCard() {
  const [config, setConfig] = useState<RemoteApiConfig | null>(null);
  const [revealed, setRevealed] = useState(false);
  const [copied, setCopied] = useState<Copied>(null);
  const mounted = useRef(true);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const readConfig = async () => {
    try {
      const read = await commands.getRemoteApiConfig();
      keepOutOfSnapshots(read.token);
      if (mounted.current) setConfig(read);
    } catch (error) {
      reportUiError("Failed to read remote API settings", error, { toast: false });
    }
  };

  useEffect(() => {
    mounted.current = true;
    void readConfig();
    return () => {
      mounted.current = false;
      clearTimeout(copiedTimer.current);
    };
  }, []);

  const setEnabled = async (enabled: boolean) => {
    if (!config) return;
    const previous = config.enabled;
    setConfig({ ...config, enabled });
    try {
      await commands.setRemoteApiEnabled(enabled);
    } catch (error) {
      if (mounted.current) setConfig((current) => (current ? { ...current, enabled: previous } : current));
      reportUiError("Failed to update remote API setting", error);
      return;
    }
    await readConfig();
  };

  const regenerate = async () => {
    try {
      const token = await commands.regenerateRemoteApiToken();
      keepOutOfSnapshots(token);
      if (!mounted.current) return;
      setConfig((current) => (current ? { ...current, token } : current));
      setRevealed(true);
    } catch (error) {
      reportUiError("Failed to regenerate remote API token", error);
    }
  };

  const copy = async (which: Exclude<Copied, null>) => {
    if (!config) return;
    try {
      await navigator.clipboard.writeText(which === "token" ? config.token : config.baseUrl);
      setCopied(which);
      clearTimeout(copiedTimer.current);
      copiedTimer.current = setTimeout(() => mounted.current && setCopied(null), kCopiedMarkMs);
    } catch (error) {
      reportUiError("Failed to copy to clipboard", error);
    }
  };

  const ready = config !== null;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Remote Control API</CardTitle>
        <CardDescription>
          A local HTTP API on <Code>127.0.0.1:{config ? config.port : "…"}</Code> that lets scripts and tools on this machine drive
          Brackenfold — manage projects, packages, Houdini installs, sessions, and more. Reachable only from this computer
          (loopback) and only with the bearer token below. Keep the token secret; treat it like a password.
        </CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-2">
        <SettingRow
          title="Enable remote control API"
          description={<span data-testid="remote-api-status">{listenerText(config)}</span>}
          control={
            <Switch
              aria-label="Enable remote control API"
              checked={config?.enabled ?? false}
              disabled={!ready}
              onCheckedChange={(enabled) => void setEnabled(enabled)}
            />
          }
        />
        <div className="py-2">
          <div className="text-sm font-medium">Bearer token</div>
          <div className="text-xs text-muted-foreground">
            Send as <Code>{"Authorization: Bearer <token>"}</Code>. Persists across restarts; only changes when you regenerate it
            (which immediately revokes the old one). While the API is on, it is also kept in{" "}
            <Code>~/.brackenfold/remote-api-token</Code>, where the command-line client and the Claude Code plugin read it.
          </div>
          <div className="mt-2 flex items-center gap-2">
            <span data-testid="remote-api-token" className="min-w-0 flex-1 truncate rounded bg-muted px-2 py-1 font-mono text-xs">
              {!config ? "…" : revealed ? config.token : kMask}
            </span>
            <Tooltip content={revealed ? "Hide token" : "Reveal token"}>
              <Button
                size="icon"
                variant="ghost"
                disabled={!ready}
                aria-label={revealed ? "Hide token" : "Reveal token"}
                onClick={() => setRevealed((shown) => !shown)}
              >
                {revealed ? <EyeOff className="size-4" /> : <Eye className="size-4" />}
              </Button>
            </Tooltip>
            <Tooltip content="Copy token">
              <Button size="icon" variant="ghost" disabled={!ready} aria-label="Copy token" onClick={() => void copy("token")}>
                {copied === "token" ? <Check className="size-4" /> : <Copy className="size-4" />}
              </Button>
            </Tooltip>
          </div>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button size="sm" variant="outline" disabled={!ready} onClick={() => void regenerate()}>
            Regenerate token
          </Button>
          <Button size="sm" variant="outline" disabled={!ready} onClick={() => void copy("baseUrl")}>
            {copied === "baseUrl" ? <Check className="size-4" /> : <Copy className="size-4" />}
            Copy base URL
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
