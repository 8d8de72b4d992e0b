// The SideFX account link as the user meets it: its page opened, and a failure that says the
// account is not linked reported with the action that links it.
import { errorMessage } from "../lib/errors";
import { openUrl } from "../lib/native/host";
import { isSidefxNotLinked, sidefxAccountPage, sidefxReauth } from "../lib/sidefx";
import { reportUiError } from "./report";

export function openSidefxAccountPage(): void {
  openUrl(sidefxAccountPage).catch((error) => reportUiError("Failed to open SideFX account page", error));
}

/** Reports a not-linked failure with the action that links the account; false for others. */
export function reportSidefxNotLinked(error: unknown, title: string): boolean {
  if (!isSidefxNotLinked(error)) return false;
  reportUiError(title, error, {
    description: errorMessage(error),
    action: {
      label: sidefxReauth(error) ? "Re-link SideFX" : "Link SideFX",
      onClick: openSidefxAccountPage,
    },
  });
  return true;
}
