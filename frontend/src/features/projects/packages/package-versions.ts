// The registry versions of a package, asked once per package while the page lives, and the
// compatibility of a version with a Houdini version.
import { commands, type CompatibilityResult } from "../../../lib/bindings";
import { compareVersionsDescending } from "./package-rules";

const versionsByPackage = new Map<string, Promise<string[]>>();
const compatibility = new Map<string, Promise<CompatibilityResult>>();

/** Each version once, in the order the registry lists them (one entry per platform there). */
export function loadPackageVersions(path: string): Promise<string[]> {
  let pending = versionsByPackage.get(path);
  if (!pending) {
    pending = commands.zelGetPackageVersions(path).then((entries) => [...new Set(entries.map((e) => e.version))]);
    pending.catch(() => versionsByPackage.delete(path));
    versionsByPackage.set(path, pending);
  }
  return pending;
}

/** The newest listed version, for a row that follows the latest. */
export async function newestVersion(path: string): Promise<string | null> {
  const versions = [...(await loadPackageVersions(path))].sort(compareVersionsDescending);
  return versions[0] ?? null;
}

export function checkCompatibility(path: string, version: string, houdiniVersion: string) {
  const key = JSON.stringify([path, version, houdiniVersion]);
  let pending = compatibility.get(key);
  if (!pending) {
    pending = commands.zelCheckCompatibility(path, version, houdiniVersion);
    pending.catch(() => compatibility.delete(key));
    compatibility.set(key, pending);
  }
  return pending;
}

/** Forgets what was asked (a refresh of all data, and tests). */
export function forgetPackageVersions() {
  versionsByPackage.clear();
  compatibility.clear();
}
