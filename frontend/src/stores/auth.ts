// Sign-in state of the main window: the browser sign-in, the start-up check, sign-out and the
// periodic access-token refresh.
import { create } from "zustand";
import {
  commands,
  events,
  type Credentials,
  type CredentialsUser,
  type FullUserProfile,
  type UnlistenFn,
  type UserLibraryItem,
} from "../lib/bindings";
import { errorMessage, isAppError } from "../lib/errors";
import { openUrl } from "../lib/native/host";
import { reportUiError } from "./report";
import { signInErrorText } from "../lib/sign-in-errors";
import { runAction } from "./actions";
import { keepIfSame } from "./keep-unchanged";
import { noteServiceAnswered } from "./service-answers";

export const kSignInTimeoutMs = 300000;
export const kTokenRefreshMs = 900000;
export const kMaxRefreshFailures = 3;
/** While stored credentials could not be checked (offline start), the check runs again. */
export const kAuthRetryMs = 30000;

type AuthState = {
  isAuthenticated: boolean;
  isLoading: boolean;
  isLoggingIn: boolean;
  error: string | null;
  profile: FullUserProfile | null;
  library: UserLibraryItem[];
  isLoadingLibrary: boolean;
  setLoading: (value: boolean) => void;
  clearError: () => void;
  login: () => Promise<void>;
  logout: () => Promise<void>;
  /**
   * `firstScreen` is a local read the first signed-in screen shows (started beside the stored
   * credentials' read): the shell waits for it, so that it opens with what it lists.
   * `credentials` is that read when it was already sent.
   */
  checkAuth: (options?: { firstScreen?: Promise<unknown>; credentials?: Promise<Credentials | null> }) => Promise<void>;
  followCompletedSignIn: () => Promise<void>;
  fetchProfile: () => Promise<void>;
  /** As `fetchProfile`, unless the profile held is already the service's (a sign-in loaded it). */
  fetchProfileIfStored: () => Promise<void>;
  fetchLibrary: () => Promise<void>;
};

/** Only the service's "unauthorized" answer means the stored sign-in is no good. */
function isUnauthorized(error: unknown): boolean {
  return isAppError(error) && error.code === "unauthorized";
}

/**
 * What the shell shows of the user until the service's profile is in: the user the stored
 * credentials were saved with.
 */
function storedProfile(user: CredentialsUser | null | undefined): FullUserProfile | null {
  if (!user) return null;
  return {
    id: user.id,
    email: user.email,
    username: user.username,
    name: null,
    avatarUrl: user.avatarUrl,
    bio: null,
    portfolioUrl: null,
    isCreator: null,
    creatorId: null,
    createdAt: null,
    updatedAt: null,
  };
}

let refreshTimer: ReturnType<typeof setInterval> | null = null;
let refreshFailures = 0;
let retryTimer: ReturnType<typeof setTimeout> | null = null;
// The profile held came from the stored credentials, not from the service.
let profileIsStored = false;
// Settles once the service has renewed the sign-in the shell was opened on: true when renewed
// (at once for a sign-in the browser just completed), false when it was refused.
let renewal: Promise<boolean> = Promise.resolve(true);
let settleRenewal: ((renewed: boolean) => void) | null = null;

function stopAuthRetry() {
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
}

function beginRenewal() {
  settleRenewal?.(false);
  renewal = new Promise((resolve) => (settleRenewal = resolve));
}

function endRenewal(renewed: boolean) {
  settleRenewal?.(renewed);
  settleRenewal = null;
  if (renewed) renewal = Promise.resolve(true);
}

/**
 * Resolves once the sign-in the shell shows has been renewed with the service (true), or was
 * refused (false); while the service cannot be reached it waits. The signed-in start list asks
 * the service only after it, so that its requests carry the renewed tokens.
 */
export function signInRenewed(): Promise<boolean> {
  return renewal;
}

export const useAuthStore = create<AuthState>((set, get) => {
  // Waits for the outcome of a browser sign-in; subscriptions are in place before it starts.
  async function awaitSignInOutcome(start: () => Promise<void>): Promise<void> {
    const unlisteners: UnlistenFn[] = [];
    let timer: ReturnType<typeof setTimeout> | null = null;
    try {
      let settle!: { resolve: () => void; reject: (e: Error) => void };
      const outcome = new Promise<void>((resolve, reject) => {
        settle = { resolve, reject };
      });
      const finish = (error?: Error) => {
        if (timer !== null) clearTimeout(timer);
        timer = null;
        if (error) settle.reject(error);
        else settle.resolve();
      };
      unlisteners.push(await events.authSuccessEvent.listen(() => finish()));
      unlisteners.push(
        await events.oAuthError.listen((e) => finish(new Error(signInErrorText(e.payload)))),
      );
      timer = setTimeout(
        () => finish(new Error("Authentication timed out. Please try again.")),
        kSignInTimeoutMs,
      );
      await start();
      await outcome;
    } finally {
      if (timer !== null) clearTimeout(timer);
      for (const unlisten of unlisteners) unlisten().catch(() => undefined);
    }
  }

  // The service refused the stored sign-in: it is cleared, and the window signs out.
  async function dropRefusedSignIn(error: unknown) {
    reportUiError("Auth check failed; clearing stale credentials", error, { toast: false });
    profileIsStored = false;
    set({ profile: null, library: [], isAuthenticated: false });
    endRenewal(false);
    try {
      await commands.clearCredentials();
    } catch (clearError) {
      reportUiError("Failed to clear stale credentials after auth check", clearError, { toast: false });
    }
  }

  // Renews the tokens of the stored sign-in the shell was opened on. Offline, or with the service
  // down, the sign-in is kept and renewed later.
  async function renewStoredSignIn() {
    try {
      await commands.authRefreshToken();
      endRenewal(true);
    } catch (error) {
      if (!get().isAuthenticated) return;
      if (isUnauthorized(error)) {
        await dropRefusedSignIn(error);
        return;
      }
      reportUiError("Auth check failed; keeping credentials and retrying", error, { toast: false });
      scheduleAuthRetry();
    }
  }

  // Opens the shell on the stored sign-in, with the user it was saved with, and renews it.
  function openStoredSignIn(credentials: Credentials) {
    beginRenewal();
    profileIsStored = true;
    set({ profile: storedProfile(credentials.user), isAuthenticated: true });
    void renewStoredSignIn();
  }

  // Tries again what could not be done: the renewal of the shown sign-in, or the read of the
  // stored credentials.
  function scheduleAuthRetry() {
    stopAuthRetry();
    retryTimer = setTimeout(async () => {
      retryTimer = null;
      if (get().isLoggingIn) return;
      if (get().isAuthenticated) {
        void renewStoredSignIn();
        return;
      }
      try {
        const credentials = await commands.getCredentials();
        if (credentials && !get().isAuthenticated && !get().isLoggingIn) openStoredSignIn(credentials);
      } catch {
        scheduleAuthRetry();
      }
    }, kAuthRetryMs);
  }

  // A sign-in the browser completed: the service's profile, and the shell.
  function signedInWith(profile: FullUserProfile) {
    stopAuthRetry();
    profileIsStored = false;
    endRenewal(true);
    set({ profile, isAuthenticated: true, error: null });
  }

  return {
    isAuthenticated: false,
    isLoading: true,
    isLoggingIn: false,
    error: null,
    profile: null,
    library: [],
    isLoadingLibrary: false,
    setLoading: (value) => set({ isLoading: value }),
    clearError: () => set({ error: null }),

    login: async () => {
      stopAuthRetry();
      set({ isLoggingIn: true, error: null });
      try {
        await awaitSignInOutcome(async () => {
          const url = await commands.authLoginInitiate();
          await openUrl(url);
        });
        signedInWith(await commands.userGetProfile());
      } catch (error) {
        set({ error: errorMessage(error, "Login failed") });
        throw error;
      } finally {
        set({ isLoggingIn: false });
      }
    },

    logout: async () => {
      stopAuthRetry();
      profileIsStored = false;
      endRenewal(false);
      set({ profile: null, library: [], isAuthenticated: false, error: null });
      stopTokenRefresh();
      try {
        await commands.clearCredentials();
      } catch (error) {
        reportUiError("Failed to clear credentials", error, { toast: false });
      }
    },

    /**
     * A browser sign-in completed natively while no `login` waited for it (a Cancel reloaded the
     * page before the browser finished): the window follows it instead of staying on the sign-in
     * screen until the next start.
     */
    followCompletedSignIn: async () => {
      if (get().isLoggingIn || get().isAuthenticated) return;
      try {
        const profile = await commands.userGetProfile();
        if (get().isLoggingIn) return;
        signedInWith(profile);
      } catch (error) {
        reportUiError("Failed to load the signed-in profile", error, { toast: false });
      }
    },

    // The shell opens on what is stored (the credentials and the first screen's local read);
    // the service renews the sign-in meanwhile, and signs the window out if it refuses it.
    checkAuth: async (options) => {
      set({ isLoading: true });
      try {
        const credentials = await (options?.credentials ?? commands.getCredentials());
        if (!credentials) return;
        await options?.firstScreen?.catch(() => undefined);
        openStoredSignIn(credentials);
      } catch (error) {
        reportUiError("Auth check failed; keeping credentials and retrying", error, { toast: false });
        scheduleAuthRetry();
      } finally {
        set({ isLoading: false });
      }
    },

    fetchProfile: async () => {
      await runAction(
        set,
        async () => {
          const profile = await commands.userGetProfile();
          profileIsStored = false;
          set((state) => ({ profile: keepIfSame(state.profile, profile) }));
          noteServiceAnswered();
        },
        { errorLabel: "Failed to load profile" },
      );
    },

    fetchProfileIfStored: async () => {
      if (profileIsStored) await get().fetchProfile();
    },

    fetchLibrary: async () => {
      await runAction(
        set,
        async () => {
          const library = await commands.userGetLibrary();
          set((state) => ({ library: keepIfSame(state.library, library) }));
        },
        { loading: "isLoadingLibrary", errorLabel: "Failed to load library" },
      );
    },
  };
});

export function stopTokenRefresh(): void {
  if (refreshTimer !== null) clearInterval(refreshTimer);
  refreshTimer = null;
}

/**
 * Refreshes the access token every 15 minutes. Three "unauthorized" answers in a row sign the
 * user out; other failures (offline, service down) keep the sign-in and try at the next tick.
 */
export function startTokenRefresh(): void {
  stopTokenRefresh();
  refreshFailures = 0;
  refreshTimer = setInterval(async () => {
    try {
      await commands.authRefreshToken();
      refreshFailures = 0;
      noteServiceAnswered();
      if (useAuthStore.getState().error) useAuthStore.setState({ error: null });
    } catch (error) {
      const message = errorMessage(error);
      if (!isUnauthorized(error)) {
        useAuthStore.setState({ error: `Session refresh failed: ${message}` });
        return;
      }
      refreshFailures += 1;
      useAuthStore.setState({
        error: `Session refresh failed (${refreshFailures}/${kMaxRefreshFailures}): ${message}`,
      });
      if (refreshFailures >= kMaxRefreshFailures) {
        stopTokenRefresh();
        await useAuthStore.getState().logout();
      }
    }
  }, kTokenRefreshMs);
}
