// Texts of the notices the main window posts at start-up and on the signed-in events.
import type { ZelCacheReconciledEvent } from "../lib/bindings";
export { packagesMissingNotice } from "../features/projects/launch/packages-missing";
import type { ToastType } from "../stores/toast";

export type Notice = { type: ToastType; message: string; description: string };

export const kRecoveryNotice: Notice = {
  type: "warning",
  message: "Local data was reset",
  description:
    "Your database couldn't be upgraded from a much older version and was rebuilt from scratch. " +
    "Personal projects sync back automatically once you sign in; a backup of the old database was kept in ~/.brackenfold.",
};

export function cacheReconciledNotice(payload: ZelCacheReconciledEvent | null | undefined): Notice | null {
  const count = payload?.teamProjectsReset;
  if (typeof count !== "number" || count <= 0) return null;
  return {
    type: "info",
    message: "Package cache was rebuilt",
    description: `Detected a deleted ZEL cache — ${count} ${count === 1 ? "team project" : "team projects"} will reinstall on next use.`,
  };
}
