// The warning of a project launched without some or all of its packages.
import type { ProjectPackagesMissingEvent } from "../../../lib/bindings";

export function packagesMissingNotice(
  payload: ProjectPackagesMissingEvent | null | undefined,
): { type: "warning"; message: string; description: string } | null {
  if (!payload) return null;
  const count = payload.packageCount;
  return {
    type: "warning",
    message: `"${payload.name}" launched without its packages`,
    description:
      `${count} ${count === 1 ? "package" : "packages"} could not be installed (ZEL cache may have been deleted). ` +
      "Click Install on the project to restore them.",
  };
}
