// Catches a render failure of the signed-in shell, reports it and offers to try again.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "../../components/ui/button";
import { reportUiError } from "../../stores/report";

type State = { error: unknown; hasError: boolean };

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, hasError: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, hasError: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    reportUiError("Unhandled UI error", error, {
      context: { componentStack: info.componentStack ?? null },
    });
  }

  render() {
    if (!this.state.hasError) return this.props.children;
    const error = this.state.error;
    const message = error instanceof Error && error.message ? error.message : "An unexpected error occurred.";
    return (
      <div role="alert" className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center">
        <h2 className="text-lg font-semibold">Something went wrong</h2>
        <p className="max-w-md text-sm text-muted-foreground">{message}</p>
        <Button onClick={() => this.setState({ error: null, hasError: false })}>Try Again</Button>
      </div>
    );
  }
}
