// Settings > Houdini: installing and scanning builds, extra install directories, and whether the
// user's SideFX account is linked.
import { Loader2, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { Alert } from "../../components/ui/alert";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/card";
import { Spinner } from "../../components/ui/spinner";
import { commands, type Storage } from "../../lib/bindings";
import { pickFolder } from "../../lib/native/dialog";
import { reportUiError } from "../../stores/report";
import { openSidefxAccountPage } from "../../stores/sidefx-link";
import { useHoudiniStore } from "../../stores/houdini";
import { InstallHoudiniDialog } from "../houdini/InstallHoudiniDialog";
import { SettingRow } from "./SettingRow";

type SideFxLinkStatus = { state: "checking" } | { state: "linked"; storage: Storage } | { state: "unlinked" };

function linkedDate(createdAt: string | null): string | null {
  if (!createdAt) return null;
  const date = new Date(createdAt);
  if (Number.isNaN(date.getTime())) return null;
  return date.toLocaleDateString(undefined, { year: "numeric", month: "short", day: "numeric" });
}

function InstallDirectoriesCard() {
  const [paths, setPaths] = useState<string[]>([]);
  const discover = useHoudiniStore((s) => s.discoverInstallations);

  useEffect(() => {
    commands
      .getHoudiniSearchPaths()
      .then(setPaths)
      .catch((error) => reportUiError("Failed to load Houdini search directories", error, { toast: false }));
  }, []);

  const save = async (next: string[]) => {
    try {
      setPaths(await commands.setHoudiniSearchPaths(next));
      void discover();
    } catch (error) {
      reportUiError("Failed to save Houdini search directories", error);
    }
  };

  const add = async () => {
    let folder: string | null;
    try {
      folder = await pickFolder();
    } catch (error) {
      reportUiError("Failed to add Houdini search directory", error);
      return;
    }
    if (!folder || paths.includes(folder)) return;
    await save([...paths, folder]);
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Install directories</CardTitle>
        <CardDescription>
          Brackenfold scans the standard Houdini install locations automatically. Add directories here if you keep builds
          elsewhere — point at either a folder containing several builds, or a single build's install root.
        </CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-2">
        {paths.map((path) => (
          <div key={path} className="flex items-center justify-between gap-2 rounded-md border px-2 py-1">
            <span className="min-w-0 truncate font-mono text-xs">{path}</span>
            <Button
              size="icon"
              variant="ghost"
              aria-label={`Remove ${path}`}
              onClick={() => void save(paths.filter((p) => p !== path))}
            >
              <Trash2 className="size-4" />
            </Button>
          </div>
        ))}
        <Button variant="outline" className="w-full" onClick={() => void add()}>
          Add Directory
        </Button>
      </CardContent>
    </Card>
  );
}

function SideFxAccountCard() {
  const [status, setStatus] = useState<SideFxLinkStatus>({ state: "checking" });
  const check = async () => {
    setStatus({ state: "checking" });
    try {
      const storages = await commands.listStorage(null);
      const link = storages.find((s) => s.type === "SIDEFX");
      setStatus(link ? { state: "linked", storage: link } : { state: "unlinked" });
    } catch {
      setStatus({ state: "unlinked" });
    }
  };
  useEffect(() => {
    void check();
  }, []);
  const linked = status.state === "linked" ? status.storage : null;
  const date = linked ? linkedDate(linked.createdAt) : null;
  return (
    <Card>
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          SideFX account
          {linked && <Badge className="bg-green-500/15 text-green-500">Connected</Badge>}
        </CardTitle>
        <CardDescription>
          {linked
            ? "Your SideFX account is linked. Houdini build downloads and debug symbols can use it."
            : "Connect your SideFX account on the Brackenfold website"}
        </CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-2">
        {status.state === "checking" && <Spinner label="Checking link status…" className="text-sm" />}
        {linked && (
          <>
            {linked.providerUsername && (
              <SettingRow title="Account" control={<span className="text-sm">{linked.providerUsername}</span>} />
            )}
            {date && <SettingRow title="Linked" control={<span className="text-sm">{date}</span>} />}
            <Button variant="outline" className="w-full" onClick={openSidefxAccountPage}>
              Manage on website
            </Button>
            <p className="text-xs text-muted-foreground">Unlinking lives on the website dashboard.</p>
          </>
        )}
        {status.state === "unlinked" && (
          <>
            <Alert variant="info">
              Downloading Houdini builds and installing debug symbols (PDBs) require a linked SideFX account — on your account,
              or on the project's organization (an org owner/admin links it there). Without a link these actions fail with
              “SideFX account not linked.” Linking lives on the website dashboard; link there, then retry.
            </Alert>
            <Button onClick={openSidefxAccountPage}>Link SideFX account</Button>
            <Button size="sm" variant="ghost" onClick={() => void check()}>
              I've linked it — recheck
            </Button>
          </>
        )}
      </CardContent>
    </Card>
  );
}

export function HoudiniTab() {
  const [installOpen, setInstallOpen] = useState(false);
  const loading = useHoudiniStore((s) => s.isLoading);
  const discover = useHoudiniStore((s) => s.discoverInstallations);
  return (
    <div className="flex flex-col gap-4">
      <Card>
        <CardHeader>
          <CardTitle>Houdini</CardTitle>
          <CardDescription>
            Install a new Houdini version or rescan the disk. Discovered installs — with their status, usage, and per-version
            actions like installing debug symbols or uninstalling — are listed under the Installed tab.
          </CardDescription>
        </CardHeader>
        <CardContent className="flex flex-wrap gap-2">
          <Button onClick={() => setInstallOpen(true)}>Install New Version</Button>
          <Button variant="outline" disabled={loading} onClick={() => void discover()}>
            {loading && <Loader2 className="size-4 animate-spin" />}
            Scan for Installations
          </Button>
        </CardContent>
      </Card>
      <InstallDirectoriesCard />
      <SideFxAccountCard />
      <InstallHoudiniDialog open={installOpen} onClose={() => setInstallOpen(false)} />
    </div>
  );
}
