// Reporting a failure the front-end met: to the native log always, to the console, and as an
// error notification unless asked not to.
import { commands, type JsonValue } from "../lib/bindings";
import { errorMessage } from "../lib/errors";
import { isNativeHost } from "../lib/native/host";
import { showToast, type ToastAction } from "./toast";

export type ReportOptions = {
  description?: string;
  context?: JsonValue;
  /** false: logged only, no notification. */
  toast?: boolean;
  /** The notification's action; null for none, absent for "Open logs". */
  action?: ToastAction | null;
};

/** "Open logs": shows the logs window; a failure to open it is not worth a report. */
export const openLogsAction: ToastAction = {
  label: "Open logs",
  onClick: () => {
    if (isNativeHost()) commands.logsOpen().catch(() => undefined);
  },
};

export function reportUiError(title: string, error?: unknown, options: ReportOptions = {}): void {
  const description = options.description ?? errorMessage(error);
  const context = options.context ?? null;
  if (isNativeHost()) {
    // Reporting never causes a second report.
    try {
      commands
        .reportFrontendError({ title, message: description, context })
        .catch(() => undefined);
    } catch {
      // the bridge refused the call outright
    }
  }
  console.error(`[${title}]`, error, context);
  if (options.toast === false) return;
  showToast("error", title, {
    description,
    action: options.action === undefined ? openLogsAction : options.action,
  });
}
