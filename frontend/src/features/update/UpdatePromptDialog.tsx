// "Update ready to install": opens by itself when the prompt rule holds, or from the status bar.
import { Download, RotateCw } from "lucide-react";
import { useEffect, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import {
  AlertDialog,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../../components/ui/alert-dialog";
import { Button } from "../../components/ui/button";
import { Spinner } from "../../components/ui/spinner";
import { isNativeHost, isWindowFocused, isWindowVisible } from "../../lib/native/host";
import { reportUiError } from "../../lib/report";
import { useProjectsStore } from "../../stores/projects";
import { shouldPromptForUpdate, useUpdateStore } from "../../stores/update";

function otherDialogOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"]') !== null;
}

// The main window's visibility and focus: read at mount and again on every focus change.
function useWindowAttention() {
  const [attention, setAttention] = useState({ visible: false, focused: false });
  useEffect(() => {
    let alive = true;
    const read = async () => {
      if (!isNativeHost()) {
        if (alive) setAttention({ visible: !document.hidden, focused: document.hasFocus() });
        return;
      }
      try {
        const [visible, focused] = await Promise.all([isWindowVisible(), isWindowFocused()]);
        if (alive) setAttention({ visible, focused });
      } catch {
        // keep the last reading
      }
    };
    void read();
    window.addEventListener("focus", read);
    window.addEventListener("blur", read);
    return () => {
      alive = false;
      window.removeEventListener("focus", read);
      window.removeEventListener("blur", read);
    };
  }, []);
  return attention;
}

// Whether another dialog is open, followed as dialogs come and go (they mount in portals on the
// document's body).
function useOtherDialogOpen(): boolean {
  const [open, setOpen] = useState(otherDialogOpen);
  useEffect(() => {
    const observer = new MutationObserver(() => setOpen(otherDialogOpen()));
    observer.observe(document.body, { childList: true, subtree: true });
    return () => observer.disconnect();
  }, []);
  return open;
}

export function UpdatePromptDialog() {
  const update = useUpdateStore(
    useShallow((s) => ({
      phase: s.phase,
      availableVersion: s.availableVersion,
      releaseNotes: s.releaseNotes,
      promptOpen: s.promptOpen,
      promptDismissedVersion: s.promptDismissedVersion,
    })),
  );
  const busy = useProjectsStore((s) => s.activeLaunch !== null || s.activePreparation !== null);
  const attention = useWindowAttention();
  const dialogOpen = useOtherDialogOpen();
  const [installing, setInstalling] = useState(false);

  useEffect(() => {
    if (update.promptOpen || installing) return;
    const open = shouldPromptForUpdate({
      phase: update.phase,
      availableVersion: update.availableVersion,
      promptDismissedVersion: update.promptDismissedVersion,
      windowVisible: attention.visible,
      windowFocused: attention.focused,
      launchOrPrepareRunning: busy,
      otherDialogOpen: dialogOpen,
    });
    if (open) useUpdateStore.getState().openUpdatePrompt();
  }, [update, attention, busy, installing, dialogOpen]);

  if (!update.availableVersion) return null;

  const dismiss = () => useUpdateStore.getState().dismissUpdatePrompt();
  const install = async () => {
    setInstalling(true);
    try {
      await useUpdateStore.getState().installAndRestart();
    } finally {
      setInstalling(false);
    }
    const state = useUpdateStore.getState();
    if (state.phase === "error") {
      reportUiError("App update failed", state.error, { description: state.error ?? undefined });
      state.dismissUpdatePrompt();
    }
  };

  return (
    <AlertDialog open={update.promptOpen} onOpenChange={(open) => !open && !installing && dismiss()}>
      <AlertDialogContent
        onEscapeKeyDown={(event) => {
          event.preventDefault();
          if (!installing) dismiss();
        }}
      >
        <AlertDialogHeader>
          <AlertDialogTitle className="flex items-center gap-2">
            <Download className="size-5" aria-hidden="true" />
            Update ready to install
          </AlertDialogTitle>
          <AlertDialogDescription asChild>
            <div className="flex flex-col gap-2">
              <p>
                Brackenfold Desktop <span className="font-medium text-foreground">{update.availableVersion}</span> has
                been downloaded.{" "}
                {update.phase === "downloaded" ? "Restart to install it." : "Restart to start using it."}
              </p>
              <p className="text-sm">The restart takes a few seconds. Any Houdini sessions you have open keep running.</p>
            </div>
          </AlertDialogDescription>
        </AlertDialogHeader>
        {update.releaseNotes && (
          <div className="max-h-40 overflow-y-auto rounded-md border p-2 text-xs whitespace-pre-wrap text-muted-foreground">
            {update.releaseNotes}
          </div>
        )}
        <AlertDialogFooter>
          <Button variant="outline" disabled={installing} onClick={dismiss}>
            Later
          </Button>
          <Button disabled={installing} onClick={() => void install()}>
            {installing ? <Spinner size="md" label="Installing..." /> : (
              <>
                <RotateCw aria-hidden="true" />
                Install and restart
              </>
            )}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
