// Sign-in, the start-up check and the token refresh against a scripted bridge.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import {
  kAuthRetryMs,
  kSignInTimeoutMs,
  kTokenRefreshMs,
  signInRenewed,
  startTokenRefresh,
  stopTokenRefresh,
  useAuthStore,
} from "../../src/stores/auth";
import { storedCredentials } from "./stored-credentials";

const initial = useAuthStore.getState();
const profile = { id: "u1", email: "a@b.c", username: "ada" };
const unauthorized = { code: "unauthorized", message: "token revoked" };
const offline = { code: "network_error", message: "offline" };
const stored = storedCredentials("a@b.c", "ada");

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  useAuthStore.setState(initial, true);
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    .answer("clear_credentials", null)
    .answer("user_get_profile", profile)
    .answer("auth_refresh_token", null)
    .install();
});
afterEach(() => {
  stopTokenRefresh();
  vi.useRealTimers();
  uninstallBridge();
});

describe("checkAuth", () => {
  test("no stored credentials: signed out without a cloud request", async () => {
    bridge.answer("get_credentials", null);
    await useAuthStore.getState().checkAuth();
    expect(useAuthStore.getState()).toMatchObject({ isLoading: false, isAuthenticated: false });
    expect(bridge.called("auth_refresh_token")).toHaveLength(0);
  });

  test("stored credentials: signed in at once with the stored user, then renewed", async () => {
    let renew!: (value: unknown) => void;
    bridge
      .answer("get_credentials", stored)
      .answer("auth_refresh_token", () => new Promise((resolve) => (renew = resolve)));
    await useAuthStore.getState().checkAuth();
    expect(useAuthStore.getState()).toMatchObject({
      isLoading: false,
      isAuthenticated: true,
      profile: { id: "u1", email: "a@b.c", username: "ada" },
    });
    let renewed: boolean | undefined;
    void signInRenewed().then((value) => (renewed = value));
    await flush();
    expect(renewed).toBeUndefined();
    renew(null);
    await flush();
    expect(renewed).toBe(true);
    // The service's profile is the start list's to ask for, once.
    expect(bridge.called("user_get_profile")).toHaveLength(0);
    await useAuthStore.getState().fetchProfileIfStored();
    await useAuthStore.getState().fetchProfileIfStored();
    expect(bridge.called("user_get_profile")).toHaveLength(1);
  });

  test("an unauthorized renewal clears the stale credentials and signs out", async () => {
    bridge.answer("get_credentials", stored).reject("auth_refresh_token", unauthorized);
    await useAuthStore.getState().checkAuth();
    expect(await signInRenewed()).toBe(false);
    await flush();
    expect(bridge.called("clear_credentials")).toHaveLength(1);
    expect(bridge.called("report_frontend_error")[0].args).toMatchObject({
      error: { title: "Auth check failed; clearing stale credentials" },
    });
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: false, profile: null });
  });

  test("starting offline keeps the stored sign-in and renews it once the service answers", async () => {
    vi.useFakeTimers();
    bridge.answer("get_credentials", stored).reject("auth_refresh_token", offline);
    await useAuthStore.getState().checkAuth();
    let renewed: boolean | undefined;
    void signInRenewed().then((value) => (renewed = value));
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.called("clear_credentials")).toHaveLength(0);
    expect(useAuthStore.getState()).toMatchObject({ isLoading: false, isAuthenticated: true });
    expect(renewed).toBeUndefined();
    bridge.answer("auth_refresh_token", null);
    await vi.advanceTimersByTimeAsync(kAuthRetryMs);
    expect(renewed).toBe(true);
    expect(bridge.called("clear_credentials")).toHaveLength(0);
  });

  test("an unreadable credentials file is read again later", async () => {
    vi.useFakeTimers();
    bridge.reject("get_credentials", "disk error");
    await useAuthStore.getState().checkAuth();
    expect(useAuthStore.getState()).toMatchObject({ isLoading: false, isAuthenticated: false });
    bridge.answer("get_credentials", stored);
    await vi.advanceTimersByTimeAsync(kAuthRetryMs);
    expect(useAuthStore.getState().isAuthenticated).toBe(true);
  });
});

describe("login", () => {
  test("resolves on auth-success-event and loads the profile", async () => {
    bridge.answer("auth_login_initiate", "https://auth/x").answer("plugin:opener|open_url", null);
    const done = useAuthStore.getState().login();
    await flush();
    expect(useAuthStore.getState().isLoggingIn).toBe(true);
    expect(bridge.called("plugin:opener|open_url")[0].args).toEqual({ url: "https://auth/x" });
    bridge.emit("auth-success-event", null);
    await done;
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: true, isLoggingIn: false, profile });
    expect(bridge.listenerCount("auth-success-event")).toBe(0);
    expect(bridge.listenerCount("o-auth-error")).toBe(0);
  });

  test("an o-auth-error fails with its text", async () => {
    bridge.answer("auth_login_initiate", "https://auth/x").answer("plugin:opener|open_url", null);
    const done = useAuthStore.getState().login();
    await flush();
    bridge.emit("o-auth-error", { code: "RATE_LIMITED", description: null });
    await expect(done).rejects.toThrow("Too many sign-in attempts. Please wait a moment and try again.");
    expect(useAuthStore.getState()).toMatchObject({
      error: "Too many sign-in attempts. Please wait a moment and try again.",
      isLoggingIn: false,
    });
  });

  test("times out after five minutes", async () => {
    vi.useFakeTimers();
    bridge.answer("auth_login_initiate", "https://auth/x").answer("plugin:opener|open_url", null);
    const done = useAuthStore.getState().login();
    const failed = expect(done).rejects.toThrow("Authentication timed out. Please try again.");
    await vi.advanceTimersByTimeAsync(kSignInTimeoutMs);
    await failed;
    expect(bridge.listenerCount("auth-success-event")).toBe(0);
  });

  test("an unserved initiate command fails the sign-in instead of hanging", async () => {
    await expect(useAuthStore.getState().login()).rejects.toBe("Command auth_login_initiate not found");
    expect(useAuthStore.getState().error).toBe("Command auth_login_initiate not found");
  });
});

describe("token refresh", () => {
  test("three unauthorized answers in a row sign out; a success resets the count", async () => {
    vi.useFakeTimers();
    useAuthStore.setState({ isAuthenticated: true, profile: profile as never });
    startTokenRefresh();
    bridge.reject("auth_refresh_token", unauthorized);
    await vi.advanceTimersByTimeAsync(kTokenRefreshMs * 2);
    expect(useAuthStore.getState().error).toBe("Session refresh failed (2/3): token revoked");
    bridge.answer("auth_refresh_token", null);
    await vi.advanceTimersByTimeAsync(kTokenRefreshMs);
    expect(useAuthStore.getState().error).toBeNull();
    bridge.reject("auth_refresh_token", unauthorized);
    await vi.advanceTimersByTimeAsync(kTokenRefreshMs * 2);
    expect(useAuthStore.getState().isAuthenticated).toBe(true);
    await vi.advanceTimersByTimeAsync(kTokenRefreshMs);
    expect(useAuthStore.getState().isAuthenticated).toBe(false);
    expect(bridge.called("clear_credentials")).toHaveLength(1);
  });

  test("being offline never signs out", async () => {
    vi.useFakeTimers();
    useAuthStore.setState({ isAuthenticated: true });
    startTokenRefresh();
    bridge.reject("auth_refresh_token", offline);
    await vi.advanceTimersByTimeAsync(kTokenRefreshMs * 5);
    expect(useAuthStore.getState().isAuthenticated).toBe(true);
    expect(useAuthStore.getState().error).toBe("Session refresh failed: offline");
    expect(bridge.called("clear_credentials")).toHaveLength(0);
  });
});
