// The signed-out main window: one button that starts the browser sign-in.
import { ExternalLink, Zap } from "lucide-react";
import { useEffect } from "react";
import { BrandWord } from "../../components/Brand";
import { StatusToast } from "../notifications/StatusToast";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Card, CardContent, CardHeader } from "../../components/ui/card";
import { reportUiError } from "../../stores/report";
import { useAuthStore } from "../../stores/auth";

export function SignInScreen() {
  const isLoggingIn = useAuthStore((s) => s.isLoggingIn);
  const error = useAuthStore((s) => s.error);
  const login = useAuthStore((s) => s.login);

  // Each new failure shows once in the status bar; the store's copy is then cleared.
  useEffect(() => {
    if (!error) return;
    reportUiError("Sign in failed", undefined, { description: error });
    useAuthStore.getState().clearError();
  }, [error]);

  const cancel = () => {
    useAuthStore.getState().clearError();
    window.location.reload();
  };

  return (
    <div className="relative flex h-full flex-col">
      <div className="relative flex flex-1 items-center justify-center p-4">
        <div
          aria-hidden="true"
          className="pointer-events-none absolute left-1/2 top-1/2 size-[500px] -translate-x-1/2 -translate-y-1/2 rounded-full bg-primary/5 blur-[120px]"
        />
        <Card className="relative w-full max-w-sm">
          <CardHeader className="items-center text-center">
            <div className="flex size-12 items-center justify-center rounded-xl bg-primary/15">
              <Zap className="size-6 text-primary" aria-hidden="true" />
            </div>
            <div className="flex items-center gap-2">
              <BrandWord className="text-2xl font-bold" firstClass="text-primary" restClass="text-foreground" />
              <Badge variant="secondary" className="text-[10px] tracking-wide uppercase">
                Beta
              </Badge>
            </div>
            <p className="text-sm text-muted-foreground">Sign in to manage your Houdini environments</p>
          </CardHeader>
          <CardContent>
            {isLoggingIn ? (
              <div className="flex flex-col items-center gap-3 py-2 text-center">
                <div
                  aria-hidden="true"
                  className="size-10 animate-spin rounded-full border-4 border-muted border-t-primary"
                />
                <p className="text-sm font-medium">Signing you in...</p>
                <p className="text-xs text-muted-foreground">Complete sign-in in your browser</p>
                <Button variant="ghost" size="sm" onClick={cancel}>
                  Cancel
                </Button>
              </div>
            ) : (
              <Button className="w-full" onClick={() => login().catch(() => undefined)}>
                <ExternalLink aria-hidden="true" />
                Sign in with Brackenfold
              </Button>
            )}
          </CardContent>
        </Card>
      </div>
      <footer className="flex h-7 shrink-0 items-center border-t bg-muted/30 px-3 text-[11px] text-muted-foreground">
        <StatusToast />
      </footer>
    </div>
  );
}
