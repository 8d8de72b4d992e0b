// The word of a launch that went on while the package registry could not be asked (unreachable,
// or a gateway answering that it is unavailable): Houdini started with the package versions
// installed on this computer.
import type { LaunchResult } from "../../../lib/bindings";

/** "{name}@{version}" as the native side reports it, shown as "name version". */
function packageLabel(kept: string): string {
  const at = kept.lastIndexOf("@");
  return at > 0 ? `${kept.slice(0, at)} ${kept.slice(at + 1)}` : kept;
}

export function keptInstalledNotice(
  result: Pick<LaunchResult, "keptInstalledPackages">,
): { type: "warning"; message: string; description: string } | null {
  const kept = result.keptInstalledPackages ?? [];
  if (kept.length === 0) return null;
  return {
    type: "warning",
    message: "Houdini launched with the installed packages",
    description:
      `The package registry was unavailable, so the versions installed on this computer were used: ` +
      `${kept.map(packageLabel).join(", ")}.`,
  };
}
