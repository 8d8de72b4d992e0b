// Settings > Updates: the self-update store's state and actions.
import { useEffect, useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { Alert } from "../../components/ui/alert";
import { Button } from "../../components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/card";
import { Progress } from "../../components/ui/progress";
import { Spinner } from "../../components/ui/spinner";
import { Switch } from "../../components/ui/switch";
import { isNativeHost, openUrl } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { websiteUrl } from "../../lib/site";
import { useUpdateStore } from "../../stores/update";
import { SettingRow } from "./SettingRow";

function PhaseBlock() {
  const s = useUpdateStore(
    useShallow((u) => ({
      phase: u.phase,
      version: u.availableVersion,
      notes: u.releaseNotes,
      manual: u.manualUpdateOnly,
      progress: u.downloadProgress,
      lastChecked: u.lastChecked,
    })),
  );
  const actions = useUpdateStore.getState();
  switch (s.phase) {
    case "available":
      return (
        <Alert variant="info" title={`Version ${s.version} available`}>
          {s.notes && <p className="whitespace-pre-wrap">{s.notes}</p>}
          {s.manual ? (
            <>
              <p>This install updates through your package manager. Get the latest version from the Brackenfold website.</p>
              <Button size="sm" className="mt-2" onClick={() => openUrl(websiteUrl).catch((e) => reportUiError("Failed to open website", e))}>
                Get the latest version
              </Button>
            </>
          ) : (
            <Button size="sm" className="mt-2" onClick={() => void actions.downloadAndInstall()}>
              Download & Install
            </Button>
          )}
        </Alert>
      );
    case "downloading":
      return (
        <div className="flex flex-col gap-2 text-sm">
          <span>Downloading... {Math.round(s.progress)}%</span>
          <Progress value={s.progress} />
        </div>
      );
    case "installing":
      return <Spinner label="Installing update..." className="text-sm" />;
    case "downloaded":
      return (
        <Alert variant="info" title={`Version ${s.version} downloaded`}>
          <p>Restart to install the update.</p>
          <Button size="sm" className="mt-2" onClick={() => void actions.installAndRestart()}>
            Restart & Install
          </Button>
        </Alert>
      );
    case "ready":
      return (
        <Alert variant="success" title="Update ready to install">
          <p>
            Version {s.version} will be applied the next time you open the app, or restart now to use it immediately.
          </p>
          <Button size="sm" className="mt-2" onClick={() => void actions.restartApp()}>
            Restart Now
          </Button>
        </Alert>
      );
    default:
      return (
        <p className="text-sm text-muted-foreground">
          {s.lastChecked ? `Last checked: ${new Date(s.lastChecked).toLocaleString()}` : "Never checked"}
        </p>
      );
  }
}

export function UpdatesTab() {
  const [version, setVersion] = useState("0.0.0");
  const s = useUpdateStore(
    useShallow((u) => ({
      phase: u.phase,
      error: u.error,
      autoCheck: u.autoCheckEnabled,
      autoDownload: u.autoDownloadEnabled,
    })),
  );
  const reported = useRef<string | null>(null);

  useEffect(() => {
    if (!isNativeHost()) return;
    import("../../lib/native/app-version")
      .then(({ getVersion }) => getVersion())
      .then(setVersion)
      .catch(() => undefined);
  }, []);

  useEffect(() => {
    if (s.phase === "error" && s.error && reported.current !== s.error) {
      reported.current = s.error;
      reportUiError("App update failed", s.error, { description: s.error });
    }
  }, [s.phase, s.error]);

  const busy = s.phase === "checking" || s.phase === "downloading" || s.phase === "installing";
  return (
    <Card>
      <CardHeader>
        <CardTitle>App Updates</CardTitle>
        <CardDescription>Current version: {version}</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        <SettingRow
          title="Automatic Update Checks"
          description="Check for updates when the app starts"
          control={<Switch checked={s.autoCheck} onCheckedChange={(v) => useUpdateStore.getState().setAutoCheck(v)} />}
        />
        <SettingRow
          title="Download Updates Automatically"
          description="Fetch updates in the background and install them when you quit"
          control={
            <Switch checked={s.autoDownload} onCheckedChange={(v) => useUpdateStore.getState().setAutoDownload(v)} />
          }
        />
        <PhaseBlock />
        <Button className="w-full" disabled={busy} onClick={() => void useUpdateStore.getState().checkForUpdate()}>
          {s.phase === "checking" && <Spinner size="sm" />}
          Check for Updates
        </Button>
      </CardContent>
    </Card>
  );
}
