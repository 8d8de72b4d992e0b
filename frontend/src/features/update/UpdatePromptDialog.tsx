// "Update ready to install": opens by itself when the prompt rule holds, or from the status bar.
// The dialog's code loads once an update is there to offer.
import { lazy, Suspense, useEffect, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { afterNextPaintOr } from "../../lib/after-paint";
import { isNativeHost, isWindowFocused, isWindowVisible } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { useProjectsStore } from "../../stores/projects";
import { shouldPromptForUpdate, useUpdateStore } from "../../stores/update";

const UpdatePrompt = lazy(() => import("./UpdatePrompt").then((m) => ({ default: m.UpdatePrompt })));

function otherDialogOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"]') !== null;
}

const kFirstReadingLatestMs = 1000;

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
    // The first reading waits for the window's first paint (a second at most).
    const cancelFirst = afterNextPaintOr(kFirstReadingLatestMs, () => void read());
    window.addEventListener("focus", read);
    window.addEventListener("blur", read);
    return () => {
      alive = false;
      cancelFirst();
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
    <Suspense fallback={null}>
      <UpdatePrompt
        open={update.promptOpen}
        version={update.availableVersion}
        downloaded={update.phase === "downloaded"}
        releaseNotes={update.releaseNotes}
        installing={installing}
        onDismiss={dismiss}
        onInstall={() => void install()}
      />
    </Suspense>
  );
}
