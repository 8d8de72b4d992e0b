// The menu of one Houdini installation: reveal, copy, debug symbols and uninstall, with their
// confirmations.
import { MoreHorizontal } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "../../components/ui/button";
import { ConfirmDialog } from "../../components/ui/confirm-dialog";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../components/ui/dropdown-menu";
import type { HoudiniInstallation } from "../../lib/bindings";
import { revealItemInDir } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { isSidefxNotLinked, isWin64Host } from "../../lib/sidefx";
import { useHoudiniStore } from "../../stores/houdini";
import { useSidefxBuildsStore } from "../../stores/sidefx-builds";
import { showToast } from "../../stores/toast";

const kJobPhases = new Set(["downloading", "verifying", "installing"]);

export function InstallationActionsMenu({ installation }: { installation: HoudiniInstallation }) {
  const [win64, setWin64] = useState(false);
  const [confirmUninstall, setConfirmUninstall] = useState(false);
  const [uninstalling, setUninstalling] = useState(false);
  const [confirmSymbols, setConfirmSymbols] = useState(false);
  const activeDownload = useSidefxBuildsStore((s) => s.activeDownload);
  const symbolsRunning =
    !!activeDownload && activeDownload.downloadId.startsWith("symbols-") && kJobPhases.has(activeDownload.phase);

  useEffect(() => {
    void isWin64Host().then(setWin64);
  }, []);

  const uninstall = async () => {
    setUninstalling(true);
    try {
      await useHoudiniStore.getState().uninstallInstallation(installation.path);
      // Replaces a failure an earlier try left in the status bar.
      showToast("success", `Uninstalled Houdini ${installation.version}`);
    } catch (error) {
      reportUiError("Failed to uninstall", error);
    } finally {
      setUninstalling(false);
      setConfirmUninstall(false);
    }
  };

  const installSymbols = async () => {
    const store = useSidefxBuildsStore.getState();
    const [major, minor] = installation.version.split(".");
    try {
      await store.installSymbols(`${major}.${minor}`, installation.buildNumber, null);
      showToast("success", `Debug symbols installed for Houdini ${installation.version}`);
      setConfirmSymbols(false);
      store.clearActiveDownload();
      void useHoudiniStore.getState().discoverInstallations();
    } catch (error) {
      store.clearError();
      store.clearActiveDownload();
      setConfirmSymbols(false);
      if (!isSidefxNotLinked(error)) reportUiError("Symbol installation failed", error);
    }
  };

  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button
            variant="ghost"
            size="icon"
            className="size-7 opacity-0 group-hover:opacity-100 focus-visible:opacity-100 data-[state=open]:opacity-100"
            aria-label={`Actions for Houdini ${installation.version} at ${installation.path}`}
          >
            <MoreHorizontal className="size-4" aria-hidden="true" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <DropdownMenuItem
            onSelect={() => revealItemInDir(installation.path).catch((e) => reportUiError("Failed to reveal folder", e))}
          >
            Reveal in file manager
          </DropdownMenuItem>
          <DropdownMenuItem
            onSelect={() =>
              navigator.clipboard.writeText(installation.path).catch((e) => reportUiError("Failed to copy path", e))
            }
          >
            Copy Path
          </DropdownMenuItem>
          {win64 && installation.symbolsPresent === false && (
            <>
              <DropdownMenuSeparator />
              <DropdownMenuItem disabled={symbolsRunning} onSelect={() => setConfirmSymbols(true)}>
                Install symbols
              </DropdownMenuItem>
            </>
          )}
          <DropdownMenuSeparator />
          <DropdownMenuItem className="text-destructive" onSelect={() => setConfirmUninstall(true)}>
            Uninstall
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>

      <ConfirmDialog
        open={confirmUninstall}
        onOpenChange={(open) => !uninstalling && setConfirmUninstall(open)}
        title={`Uninstall Houdini ${installation.version}?`}
        description={
          <>
            This will permanently delete the installation at <span className="font-mono">{installation.path}</span>. This
            action cannot be undone.
          </>
        }
        confirmLabel="Uninstall"
        pendingLabel="Uninstalling..."
        pending={uninstalling}
        destructive
        onConfirm={() => void uninstall()}
      />
      <ConfirmDialog
        open={confirmSymbols}
        onOpenChange={(open) => !symbolsRunning && setConfirmSymbols(open)}
        title={`Install debug symbols for Houdini ${installation.version}?`}
        description="Downloads SideFX's debug-symbol (PDB) archive for this build — a separate multi-GB download — and extracts it into the Houdini install. This can take several minutes. Your existing install is not modified apart from adding the symbol files."
        confirmLabel="Install symbols"
        pendingLabel="Installing…"
        pending={symbolsRunning}
        onConfirm={() => void installSymbols()}
      />
    </>
  );
}
