// The main window's start-up: the auth check, the recovery notice, the signed-in start list and
// the sign-out reset, the signed-in events, and the rescan of Houdini installs on focus.
import { useEffect } from "react";
import { takeEarlyReads } from "./early-reads";
import { dropShellSnapshot, keepShellSnapshot } from "./shell-snapshot";
import { cacheReconciledNotice, kRecoveryNotice, packagesMissingNotice } from "./startup-notices";
import { commands, events, type UnlistenFn } from "../lib/bindings";
import { preloadPopupParts } from "../components/ui/popup-code";
import { afterNextPaint, afterNextPaintOr } from "../lib/after-paint";
import { announcePageShown, isNativeHost } from "../lib/native/host";
import { reportUiError } from "../stores/report";
import { signInRenewed, startTokenRefresh, stopTokenRefresh, useAuthStore } from "../stores/auth";
import { useCreatorStore } from "../stores/creator";
import { useHoudiniStore } from "../stores/houdini";
import { useNavigationStore } from "../stores/navigation";
import { primeProjects, useProjectsStore } from "../stores/projects";
import { useScopeStore } from "../stores/scope";
import { useScriptsStore } from "../stores/scripts";
import { useSettingsStore } from "../stores/settings";
import { useStorageStore } from "../stores/storage";
import { useSyncStore } from "../stores/sync";
import { useTeamsStore } from "../stores/teams";
import { showToast } from "../stores/toast";
import { scheduleStartupCheck, startUpdateTimer, stopUpdateTimer, useUpdateStore } from "../stores/update";

export const kFocusRescanMaxAgeMs = 15000;
/** The signed-in start list follows the shell's first paint, or this long after sign-in. */
export const kStartListLatestMs = 1000;

function subscribeAll(subscriptions: Array<() => Promise<UnlistenFn>>): () => void {
  let dropped = false;
  const unlisteners: UnlistenFn[] = [];
  for (const subscribe of subscriptions) {
    subscribe()
      .then((unlisten) => {
        if (dropped) unlisten().catch(() => undefined);
        else unlisteners.push(unlisten);
      })
      .catch((error) => reportUiError("Failed to subscribe to events", error, { toast: false }));
  }
  return () => {
    dropped = true;
    for (const unlisten of unlisteners.splice(0)) unlisten().catch(() => undefined);
  };
}

function startSignedIn(): () => void {
  let stopped = false;
  startTokenRefresh();
  void useHoudiniStore.getState().discoverInstallations();
  // What asks the service waits until it has renewed the sign-in the shell opened on, so that
  // it goes out with the renewed tokens, and not at all when the sign-in is refused. The profile
  // is asked for only when the shell shows the stored one (a browser sign-in loaded it).
  void signInRenewed().then((renewed) => {
    if (stopped || !renewed) return;
    void useAuthStore.getState().fetchProfileIfStored();
    void useAuthStore.getState().fetchLibrary();
    void useScopeStore.getState().fetchOrganizations();
    void useProjectsStore.getState().syncPull();
  });
  void useTeamsStore.getState().loadTeamProjectDrafts();
  void useSettingsStore.getState().initPlatformSettings();
  scheduleStartupCheck();
  startUpdateTimer();

  const stop = () => {
    stopped = true;
  };
  if (!isNativeHost()) return stop;
  const drop = subscribeAll([
    () =>
      events.projectPackagesMissingEvent.listen((e) => {
        const notice = packagesMissingNotice(e.payload);
        if (notice) showToast(notice.type, notice.message, { description: notice.description });
      }),
    () => events.projectsChangedEvent.listen(() => void useProjectsStore.getState().changedElsewhere()),
    () =>
      events.devPackagesChangedEvent.listen(
        (e) => void useCreatorStore.getState().devLinksChangedElsewhere(e.payload.targetId),
      ),
    () =>
      events.zelCacheReconciledEvent.listen((e) => {
        const notice = cacheReconciledNotice(e.payload);
        if (!notice) return;
        showToast(notice.type, notice.message, { description: notice.description });
        void useProjectsStore.getState().syncPull();
      }),
    () => events.checkForUpdatesEvent.listen(() => void useUpdateStore.getState().checkForUpdate()),
  ]);
  return () => {
    stop();
    drop();
  };
}

function resetSignedOut() {
  // The next start paints no shell of the user who left.
  dropShellSnapshot();
  stopTokenRefresh();
  stopUpdateTimer();
  useScopeStore.getState().reset();
  useProjectsStore.getState().reset();
  useTeamsStore.getState().resetAll();
  useSyncStore.getState().resetAll();
  useCreatorStore.getState().reset();
  useScriptsStore.getState().reset();
  useStorageStore.getState().reset();
}

// The auth check and, at the same time, the recovery notice. The project list the shell opens
// on is read beside the stored credentials, so that the shell's first screen lists it.
function checkAuthAndRecoveryNotice() {
  const early = takeEarlyReads();
  useAuthStore
    .getState()
    .checkAuth({ firstScreen: primeProjects(early?.projects), credentials: early?.credentials })
    .catch((error) => {
      reportUiError("App initialization failed", error);
      useAuthStore.getState().setLoading(false);
    });
  if (!isNativeHost()) return;
  (early?.recoveryNotice ?? commands.takeRecoveryNotice())
    .then((taken) => {
      if (taken === true) {
        showToast(kRecoveryNotice.type, kRecoveryNotice.message, {
          description: kRecoveryNotice.description,
        });
      }
    })
    .catch(() => undefined);
}

let startedBeforeMount = false;

/**
 * Starts the main window's auth check as soon as its script runs, ahead of the first render: the
 * answers then come in while React renders the initialising screen. The view's first mount takes
 * the started check over instead of running its own.
 */
export function beginMainWindowStartup() {
  if (startedBeforeMount) return;
  startedBeforeMount = true;
  checkAuthAndRecoveryNotice();
}

export function useMainWindowStartup(isLoading: boolean, isAuthenticated: boolean) {
  // Once per view: the dark theme, no context menu, the auth check and the recovery notice.
  useEffect(() => {
    document.documentElement.classList.add("dark");
    const noMenu = (event: Event) => event.preventDefault();
    document.addEventListener("contextmenu", noMenu);
    if (startedBeforeMount) startedBeforeMount = false;
    else checkAuthAndRecoveryNotice();
    return () => document.removeEventListener("contextmenu", noMenu);
  }, []);

  // Once the first settled screen (the shell or the sign-in screen) is on screen, the program
  // may load the hidden windows' pages.
  // Signed in on the Projects tab, the settled screen is the project list: the view announces
  // it once its first listing has been painted.
  useEffect(() => {
    if (isLoading) return;
    if (isAuthenticated && useNavigationStore.getState().activeTab === "projects") return;
    return afterNextPaint(() => {
      announcePageShown();
      preloadPopupParts();
    });
  }, [isLoading, isAuthenticated]);

  // The restart from the tray works signed in or not.
  useEffect(() => {
    if (!isNativeHost()) return;
    return subscribeAll([
      () => events.restartRequestedEvent.listen(() => void useUpdateStore.getState().restartApp()),
    ]);
  }, []);

  useEffect(() => {
    if (isLoading) return;
    if (!isAuthenticated) {
      resetSignedOut();
      if (!isNativeHost()) return;
      return subscribeAll([
        () => events.authSuccessEvent.listen(() => void useAuthStore.getState().followCompletedSignIn()),
      ]);
    }
    // The start list waits for the shell's first paint: its answers would otherwise hold that
    // paint back while the stores they fill render again.
    let drop: (() => void) | undefined;
    const cancelStart = afterNextPaintOr(kStartListLatestMs, () => {
      drop = startSignedIn();
    });
    return () => {
      cancelStart();
      drop?.();
      stopTokenRefresh();
      stopUpdateTimer();
    };
  }, [isLoading, isAuthenticated]);

  // The shell the next start paints before its scripts load, kept as the user last saw it.
  useEffect(() => {
    if (isLoading || !isAuthenticated) return;
    const root = document.getElementById("root");
    if (!root) return;
    return keepShellSnapshot(root, () => useAuthStore.getState().profile?.id ?? null);
  }, [isLoading, isAuthenticated]);

  useEffect(() => {
    if (isLoading || !isAuthenticated) return;
    const rescan = () => void useHoudiniStore.getState().discoverInstallations(kFocusRescanMaxAgeMs);
    try {
      window.addEventListener("focus", rescan);
    } catch (error) {
      reportUiError("Houdini install rescan on focus unavailable", error, { toast: false });
      return;
    }
    return () => window.removeEventListener("focus", rescan);
  }, [isLoading, isAuthenticated]);
}
