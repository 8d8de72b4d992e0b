// The main window: initialising, signed out (sign-in screen) or signed in (the shell).
import { useMainWindowStartup } from "./use-main-window-startup";
import { ErrorBoundary } from "../features/notifications/ErrorBoundary";
import { AuthProvider } from "../stores/auth-context";
import { MainShell } from "../features/shell/MainShell";
import { SignInScreen } from "../features/sign-in/SignInScreen";
import { Spinner } from "../components/ui/spinner";
import { useAuthStore } from "../stores/auth";

export function InitializingScreen() {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4">
      <Spinner size="lg" />
      <p className="text-sm text-muted-foreground">Initializing Brackenfold Desktop...</p>
    </div>
  );
}

export function MainWindowApp() {
  const isLoading = useAuthStore((s) => s.isLoading);
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);
  useMainWindowStartup(isLoading, isAuthenticated);

  if (isLoading) return <InitializingScreen />;
  if (!isAuthenticated) return <SignInScreen />;
  return (
    <ErrorBoundary>
      <AuthProvider>
        <MainShell />
      </AuthProvider>
    </ErrorBoundary>
  );
}
