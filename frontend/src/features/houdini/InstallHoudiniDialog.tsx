// "Install Houdini": SideFX's builds for this platform, one of them downloaded and installed
// (or handed to the Houdini Launcher), with the job's progress; optionally its debug symbols.
import { useEffect, useMemo, useRef, useState } from "react";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../../components/ui/dialog";
import { Progress } from "../../components/ui/progress";
import { Spinner } from "../../components/ui/spinner";
import { commands, type HoudiniInstallation, type SessionView, type SideFxBuild } from "../../lib/bindings";
import { reportUiError } from "../../stores/report";
import { formatBytes, isSidefxNotLinked, isWin64Host } from "../../lib/sidefx";
import { useHoudiniStore } from "../../stores/houdini";
import { isEnded } from "../../stores/session-ends";
import { useSessionsStore } from "../../stores/sessions";
import { isDownloadCancelled, useSidefxBuildsStore } from "../../stores/sidefx-builds";
import { showToast } from "../../stores/toast";

const kBusy = new Set(["downloading", "verifying", "installing"]);
const kFinished = new Set(["install_complete", "complete"]);
const kSymbolsHint =
  "Debug symbols (PDBs) let debuggers show Houdini call stacks — useful for HDK plugin work. They're a separate multi-GB download (SideFX's PDB archive) extracted into the install right after Houdini installs. You can also add them later from Settings.";

function compareVersionKeysDescending(a: string, b: string): number {
  const [a1, a2] = a.split(".").map(Number);
  const [b1, b2] = b.split(".").map(Number);
  return b1 - a1 || b2 - a2;
}

/**
 * What a build's row offers: a build already here is not installed again, and one a Houdini runs
 * from could not be (its files are busy), so it says so before anything is downloaded.
 */
export function buildOffer(
  fullVersion: string,
  installations: HoudiniInstallation[],
  sessions: SessionView[],
): "install" | "installed" | "in_use" {
  const here = installations.filter((i) => i.version === fullVersion);
  const inUse = here.some((i) =>
    sessions.some((s) => !isEnded(s.state) && s.exePath != null && s.exePath.startsWith(`${i.path.replace(/\/+$/, "")}/`)),
  );
  if (inUse) return "in_use";
  return here.some((i) => i.isValid) ? "installed" : "install";
}

function phaseTitle(phase: string): string {
  if (phase === "verifying") return "Verifying";
  return phase.charAt(0).toUpperCase() + phase.slice(1);
}

export function InstallHoudiniDialog({
  open,
  onClose,
  initialVersion,
  organization,
}: {
  open: boolean;
  onClose: () => void;
  initialVersion?: string | null;
  organization?: string | null;
}) {
  const { buildsResponse, isFetchingBuilds, activeDownload, error } = useSidefxBuildsStore();
  const installations = useHoudiniStore((s) => s.installations);
  const sessions = useSessionsStore((s) => s.sessions);
  const store = useSidefxBuildsStore.getState;
  const [versionFilter, setVersionFilter] = useState<string>("");
  const [withSymbols, setWithSymbols] = useState(false);
  const [hasLauncher, setHasLauncher] = useState(false);
  const [win64, setWin64] = useState(false);
  const handledError = useRef<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setVersionFilter(initialVersion ?? "");
    setWithSymbols(false);
    void store().fetchBuilds(null, false, organization ?? null);
    void useHoudiniStore.getState().discoverInstallations();
    commands
      .sidefxHasLauncherCli()
      .then(setHasLauncher)
      .catch(() => setHasLauncher(false));
    void isWin64Host().then(setWin64);
  }, [open, initialVersion, organization, store]);

  useEffect(() => {
    if (!error || error === handledError.current) return;
    handledError.current = error;
    reportUiError("Houdini install failed", error, { description: error });
    store().clearError();
    store().clearActiveDownload();
  }, [error, store]);

  const phase = activeDownload?.phase ?? null;
  const busy = phase !== null && kBusy.has(phase);
  const closeBlocked = phase === "downloading" || phase === "installing";
  const finished = phase !== null && kFinished.has(phase);

  const versionKeys = useMemo(
    () => Object.keys(buildsResponse?.versions ?? {}).sort(compareVersionKeysDescending),
    [buildsResponse],
  );
  const rows = useMemo(() => {
    const out: { version: string; build: SideFxBuild }[] = [];
    for (const version of versionKeys) {
      if (versionFilter && version !== versionFilter) continue;
      for (const build of buildsResponse?.versions[version]?.builds ?? []) out.push({ version, build });
    }
    return out;
  }, [versionKeys, versionFilter, buildsResponse]);

  const close = () => {
    if (phase === "downloading") return;
    // The installer cannot be stopped: closing leaves it running, and its progress shows again
    // when the dialog is opened while it runs.
    if (phase === "installing") return onClose();
    store().clearError();
    store().clearActiveDownload();
    onClose();
  };

  const install = async (version: string, build: string) => {
    const s = store();
    try {
      if (hasLauncher) {
        await s.installViaLauncher(version, build);
      } else {
        const path = await s.downloadBuild("houdini", version, build, organization ?? null);
        await s.installBuild(`houdini-${version}-${build}`, path, `${version}.${build}`, build);
      }
      showToast("success", "Houdini installed successfully");
      void useHoudiniStore.getState().discoverInstallations();
    } catch (error) {
      // A cancel is what the user asked for, not a failure. The store's error watch above
      // reports a failure; a missing link was reported with its link action already.
      if (isDownloadCancelled(error)) showToast("info", "Houdini download cancelled");
      return;
    }
    if (!withSymbols) return;
    try {
      await s.installSymbols(version, build, organization ?? null);
      showToast("success", "Debug symbols installed");
      void useHoudiniStore.getState().discoverInstallations();
    } catch (error) {
      if (!isSidefxNotLinked(error)) reportUiError("Symbol installation failed", error);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && close()}>
      <DialogContent
        className="max-w-2xl"
        onEscapeKeyDown={(event) => closeBlocked && event.preventDefault()}
        onInteractOutside={(event) => closeBlocked && event.preventDefault()}
        aria-label="Install Houdini"
      >
        <DialogHeader>
          <DialogTitle>Install Houdini</DialogTitle>
          <DialogDescription>Download a Houdini build from SideFX and install it on this machine.</DialogDescription>
        </DialogHeader>

        {busy && activeDownload ? (
          <div className="space-y-3" data-testid="install-progress">
            <p className="text-sm font-medium">{phaseTitle(activeDownload.phase)}...</p>
            {activeDownload.phase === "downloading" && (
              <p className="text-xs text-muted-foreground">
                {formatBytes(activeDownload.bytesDownloaded)}
                {activeDownload.totalBytes > 0 && ` / ${formatBytes(activeDownload.totalBytes)}`}
              </p>
            )}
            <Progress value={activeDownload.progress} />
            {activeDownload.message && <p className="text-sm text-muted-foreground">{activeDownload.message}</p>}
            {activeDownload.phase === "installing" && (
              <p className="text-xs text-muted-foreground">
                The installer cannot be cancelled. Closing this dialog leaves it running.
              </p>
            )}
            {activeDownload.phase === "downloading" && (
              <Button variant="outline" size="sm" onClick={() => void store().cancelDownload(activeDownload.downloadId)}>
                Cancel Download
              </Button>
            )}
          </div>
        ) : finished ? (
          <div className="space-y-3 text-center">
            <p className="font-medium">
              {phase === "install_complete" ? "Houdini installed successfully!" : "Download complete!"}
            </p>
            <Button onClick={close}>Done</Button>
          </div>
        ) : (
          <div className="space-y-3">
            <div className="flex items-center gap-2">
              <select
                aria-label="Houdini version"
                className="h-9 rounded-md border bg-background px-2 text-sm"
                value={versionFilter}
                onChange={(event) => setVersionFilter(event.target.value)}
              >
                <option value="">All Versions</option>
                {versionKeys.map((key) => (
                  <option key={key} value={key}>
                    {key}
                  </option>
                ))}
              </select>
              <Button
                variant="outline"
                size="sm"
                disabled={isFetchingBuilds}
                onClick={() => void store().fetchBuilds(versionFilter || null, false, organization ?? null)}
              >
                {isFetchingBuilds ? <Spinner size="sm" /> : null}
                Refresh
              </Button>
            </div>
            {hasLauncher && !withSymbols && (
              <p className="text-xs text-muted-foreground">Installs will be handed off to the Houdini Launcher on this machine.</p>
            )}
            {win64 && (
              <label className="flex items-center gap-2 text-sm" title={kSymbolsHint}>
                <input type="checkbox" checked={withSymbols} onChange={(e) => setWithSymbols(e.target.checked)} />
                Install debug symbols (PDBs)
              </label>
            )}
            <div className="max-h-80 space-y-1 overflow-y-auto" role="list" aria-label="Houdini builds">
              {rows.length === 0 ? (
                <p className="py-6 text-center text-sm text-muted-foreground">
                  {isFetchingBuilds ? "Loading builds..." : "No builds found for this platform."}
                </p>
              ) : (
                rows.map(({ version, build }) => (
                  <div
                    key={`${version}.${build.build}`}
                    role="listitem"
                    className="flex items-center justify-between rounded-md border px-3 py-2"
                  >
                    <div>
                      <p className="text-sm font-medium">
                        Houdini {version}.{build.build}
                      </p>
                      <p className="text-xs text-muted-foreground">{build.date}</p>
                    </div>
                    <div className="flex items-center gap-2">
                      {build.release === "gold" && <Badge>Production</Badge>}
                      <Badge variant="outline">{build.status === "good" ? "Good" : build.status}</Badge>
                      <BuildAction
                        offer={buildOffer(`${version}.${build.build}`, installations, sessions)}
                        onInstall={() => void install(version, build.build)}
                      />
                    </div>
                  </div>
                ))
              )}
            </div>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}

function BuildAction({ offer, onInstall }: { offer: ReturnType<typeof buildOffer>; onInstall: () => void }) {
  if (offer === "installed") return <Badge variant="secondary">Installed</Badge>;
  if (offer === "in_use") {
    return (
      <span className="text-xs text-muted-foreground" title="Quit the Houdini sessions of this build to install it again.">
        In use by a running Houdini
      </span>
    );
  }
  return (
    <Button size="sm" onClick={onInstall}>
      Install
    </Button>
  );
}
