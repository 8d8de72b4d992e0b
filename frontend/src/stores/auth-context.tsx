// The sign-in state and actions the signed-in shell reads through `useAuth`.
import { createContext, useContext, useMemo, type ReactNode } from "react";
import type { FullUserProfile } from "../lib/bindings";
import { useAuthStore } from "./auth";

type AuthContextValue = {
  profile: FullUserProfile | null;
  isAuthenticated: boolean;
  login: () => Promise<void>;
  logout: () => Promise<void>;
  isLoading: boolean;
  isLoggingIn: boolean;
  error: string | null;
  clearError: () => void;
};

const AuthContext = createContext<AuthContextValue | null>(null);

export function AuthProvider({ children }: { children: ReactNode }) {
  const profile = useAuthStore((s) => s.profile);
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);
  const isLoading = useAuthStore((s) => s.isLoading);
  const isLoggingIn = useAuthStore((s) => s.isLoggingIn);
  const error = useAuthStore((s) => s.error);
  const login = useAuthStore((s) => s.login);
  const logout = useAuthStore((s) => s.logout);
  const clearError = useAuthStore((s) => s.clearError);
  const value = useMemo(
    () => ({ profile, isAuthenticated, login, logout, isLoading, isLoggingIn, error, clearError }),
    [profile, isAuthenticated, login, logout, isLoading, isLoggingIn, error, clearError],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used within an AuthProvider");
  return value;
}

/** The name, e-mail, picture and id a profile is shown with. */
export function displayIdentity(profile: FullUserProfile | null) {
  return {
    displayName: profile?.username || profile?.name || undefined,
    email: profile?.email ?? "",
    picture: profile?.avatarUrl ?? undefined,
    entityId: profile?.id || "unknown",
  };
}
