// Sign-in state of the main window: the browser sign-in, the start-up check, sign-out and the
// periodic access-token refresh.
import { create } from "zustand";
import {
  commands,
  events,
  type FullUserProfile,
  type UnlistenFn,
  type UserLibraryItem,
} from "../lib/bindings";
import { errorMessage, isAppError } from "../lib/errors";
import { openUrl } from "../lib/native/host";
import { reportUiError } from "../lib/report";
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
  /** `whileProfileLoads` starts reads the first screen needs once the sign-in is renewed. */
  checkAuth: (options?: { whileProfileLoads?: () => void }) => Promise<void>;
  followCompletedSignIn: () => Promise<void>;
  fetchProfile: () => Promise<void>;
  fetchLibrary: () => Promise<void>;
};

/** Only the service's "unauthorized" answer means the stored sign-in is no good. */
function isUnauthorized(error: unknown): boolean {
  return isAppError(error) && error.code === "unauthorized";
}

let refreshTimer: ReturnType<typeof setInterval> | null = null;
let refreshFailures = 0;
let retryTimer: ReturnType<typeof setTimeout> | null = null;

function stopAuthRetry() {
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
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

  // Refreshes the token and loads the profile of stored credentials.
  async function restoreSession(whileProfileLoads?: () => void) {
    await commands.authRefreshToken();
    whileProfileLoads?.();
    const profile = await commands.userGetProfile();
    set({ profile, isAuthenticated: true });
  }

  function scheduleAuthRetry() {
    stopAuthRetry();
    retryTimer = setTimeout(async () => {
      retryTimer = null;
      const state = get();
      if (state.isAuthenticated || state.isLoggingIn) return;
      try {
        if (!(await commands.getCredentials())) return;
        await restoreSession();
      } catch (error) {
        if (isUnauthorized(error)) {
          reportUiError("Auth check failed; clearing stale credentials", error, { toast: false });
          await commands.clearCredentials().catch(() => undefined);
          return;
        }
        scheduleAuthRetry();
      }
    }, kAuthRetryMs);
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
        const profile = await commands.userGetProfile();
        set({ profile, isAuthenticated: true });
      } catch (error) {
        set({ error: errorMessage(error, "Login failed") });
        throw error;
      } finally {
        set({ isLoggingIn: false });
      }
    },

    logout: async () => {
      stopAuthRetry();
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
        stopAuthRetry();
        set({ profile, isAuthenticated: true, error: null });
      } catch (error) {
        reportUiError("Failed to load the signed-in profile", error, { toast: false });
      }
    },

    checkAuth: async (options) => {
      set({ isLoading: true });
      try {
        const credentials = await commands.getCredentials();
        if (!credentials) return;
        await restoreSession(options?.whileProfileLoads);
      } catch (error) {
        if (isUnauthorized(error)) {
          reportUiError("Auth check failed; clearing stale credentials", error, { toast: false });
          try {
            await commands.clearCredentials();
          } catch (clearError) {
            reportUiError("Failed to clear stale credentials after auth check", clearError, {
              toast: false,
            });
          }
        } else {
          // Offline, or the service is down: the sign-in is kept and checked again later.
          reportUiError("Auth check failed; keeping credentials and retrying", error, {
            toast: false,
          });
          scheduleAuthRetry();
        }
      } finally {
        set({ isLoading: false });
      }
    },

    fetchProfile: async () => {
      await runAction(
        set,
        async () => {
          const profile = await commands.userGetProfile();
          set((state) => ({ profile: keepIfSame(state.profile, profile) }));
          noteServiceAnswered();
        },
        { errorLabel: "Failed to load profile" },
      );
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
