// A refusal by the cloud service because of packages that cannot be installed: reported under
// the caller's title with the service's message, or the summary of its blockers.
import { appErrorDetails, errorMessage } from "../../../lib/errors";
import { reportUiError } from "../../../stores/report";
import { blockersSummary } from "./package-issues";

/** The refusal's blockers, or undefined when the error is not such a refusal. */
export function publishBlockers(error: unknown) {
  return appErrorDetails(error, "package_not_publishable")?.blockers;
}

/** Reports the refusal and answers true; answers false for any other error. */
export function reportNotPublishable(error: unknown, title: string): boolean {
  const blockers = publishBlockers(error);
  if (!blockers) return false;
  const message = errorMessage(error);
  reportUiError(title, error, { description: message || blockersSummary(blockers) });
  return true;
}
