// Which projects use an installed Houdini version or package, and what a clean-up may remove.
import type { HoudiniInstallation, ZelPackage } from "../../lib/bindings";
import { kDefaultPackagePath } from "../projects/packages/package-rules";

/** What the usage rules read of a personal or team project. */
export type UsingProject = {
  id: string;
  name: string;
  houdiniVersion?: string | null;
  packageIds?: string[] | null;
  /** The project installs the default package too; absent counts as yes. */
  includeDefaultPackage?: boolean | null;
  teamName?: string | null;
};

/**
 * Every package a project installs: its own requests and, unless it turned it off, the default
 * package, which is no request of its own but is installed with it all the same.
 */
function packageSpecsOf(project: UsingProject): string[] {
  const specs = project.packageIds ?? [];
  return project.includeDefaultPackage === false ? specs : [...specs, kDefaultPackagePath];
}

/** Compares texts with runs of digits taken as numbers ("1.10.0" after "1.9.2"). */
export function compareNatural(a: string, b: string): number {
  return a.localeCompare(b, undefined, { numeric: true, sensitivity: "base" });
}

/** The path of a package request and its pinned version: split at the last "@" unless it is first or last. */
export function splitPackageSpec(spec: string): { path: string; version: string | null } {
  const at = spec.lastIndexOf("@");
  if (at <= 0 || at === spec.length - 1) return { path: spec, version: null };
  return { path: spec.slice(0, at), version: spec.slice(at + 1) };
}

/** The requested path equals the name, or one of the two ends with "/" and the other. */
export function packageSpecMatches(spec: string, name: string): boolean {
  const { path } = splitPackageSpec(spec);
  return path === name || path.endsWith(`/${name}`) || name.endsWith(`/${path}`);
}

function uniqueByName<T extends UsingProject>(projects: T[]): T[] {
  const seen = new Set<string>();
  return projects.filter((p) => !seen.has(p.name) && seen.add(p.name));
}

/** Projects whose version is the installed one, or a prefix of it ("20.5" uses 20.5.410). */
export function projectsUsingHoudiniVersion<T extends UsingProject>(version: string, projects: T[]): T[] {
  return uniqueByName(
    projects.filter((p) => !!p.houdiniVersion && (p.houdiniVersion === version || version.startsWith(`${p.houdiniVersion}.`))),
  );
}

export function projectsUsingPackage<T extends UsingProject>(name: string, projects: T[]): T[] {
  return uniqueByName(projects.filter((p) => packageSpecsOf(p).some((spec) => packageSpecMatches(spec, name))));
}

/** Whether a project needs this version: pinned to it, or unpinned while it is the newest. */
export function isPackageVersionReferenced(
  name: string,
  version: string,
  newestVersion: string | undefined,
  projects: UsingProject[],
): boolean {
  for (const project of projects) {
    for (const spec of packageSpecsOf(project)) {
      if (!packageSpecMatches(spec, name)) continue;
      const pinned = splitPackageSpec(spec).version;
      if (pinned === null ? newestVersion === version : pinned === version) return true;
    }
  }
  return false;
}

/** The installed versions of each package name, newest first. */
export function packageGroups(packages: ZelPackage[]): Map<string, ZelPackage[]> {
  const groups = new Map<string, ZelPackage[]>();
  for (const p of packages) groups.set(p.name, [...(groups.get(p.name) ?? []), p]);
  for (const list of groups.values()) list.sort((a, b) => compareNatural(b.version, a.version));
  return groups;
}

export type CleanupCandidates = { installations: HoudiniInstallation[]; packages: ZelPackage[] };

/** Everything no project of the whole set uses. Only installations this application installed
 * are offered: a build the user installed elsewhere is never proposed for removal. */
export function cleanupCandidates(
  installations: HoudiniInstallation[],
  packages: ZelPackage[],
  wholeSet: UsingProject[],
): CleanupCandidates {
  const unusedInstalls = installations.filter(
    (i) => i.managed && projectsUsingHoudiniVersion(i.version, wholeSet).length === 0,
  );
  const unusedPackages: ZelPackage[] = [];
  for (const [name, versions] of packageGroups(packages)) {
    const newest = versions[0]?.version;
    for (const p of versions)
      if (!isPackageVersionReferenced(name, p.version, newest, wholeSet)) unusedPackages.push(p);
  }
  return { installations: unusedInstalls, packages: unusedPackages };
}
