// The Houdini version catalogue the version menus offer: the installed builds merged with
// SideFX's build list, versions newest first, each version's builds newest first.
import type { HoudiniInstallation, SideFxBuild, SideFxBuildsResponse } from "../lib/bindings";

export type CatalogueVersion = {
  version: string;
  majorVersion: number;
  minorVersion: number;
  platforms: string[];
  buildType: "production";
};

export type Catalogue = {
  versions: CatalogueVersion[];
  buildsByVersion: Record<string, SideFxBuild[]>;
};

const kVersionKey = /^(\d+)\.(\d+)(?:\.(.+))?$/;

/** The first two dot-separated numbers of a build text; a missing or non-numeric part is 0. */
export function buildNumbers(build: string): [number, number] {
  const [first, second] = build.split(".");
  const read = (part: string | undefined) => {
    const n = Number.parseInt(part ?? "", 10);
    return Number.isNaN(n) ? 0 : n;
  };
  return [read(first), read(second)];
}

/** Newest first by the first, then the second number. */
export function compareBuildsNewestFirst(a: SideFxBuild, b: SideFxBuild): number {
  const [a1, a2] = buildNumbers(a.build);
  const [b1, b2] = buildNumbers(b.build);
  return b1 - a1 || b2 - a2;
}

export function buildCatalogue(
  installations: HoudiniInstallation[],
  apiBuilds: SideFxBuildsResponse | null,
): Catalogue {
  const versions = new Map<string, CatalogueVersion>();
  const buildsByVersion: Record<string, SideFxBuild[]> = {};
  const addVersion = (key: string, major: number, minor: number) => {
    if (!versions.has(key)) {
      versions.set(key, { version: key, majorVersion: major, minorVersion: minor, platforms: [], buildType: "production" });
      buildsByVersion[key] = [];
    }
  };
  const addBuild = (key: string, build: SideFxBuild) => {
    if (!buildsByVersion[key].some((b) => b.build === build.build)) buildsByVersion[key].push(build);
  };
  for (const install of installations) {
    const match = /^(\d+)\.(\d+)(?:\.(.*))?/.exec(install.version);
    if (!match) continue;
    const key = `${match[1]}.${match[2]}`;
    addVersion(key, Number(match[1]), Number(match[2]));
    if (match[3] !== undefined) addBuild(key, { build: match[3], date: "", release: "gold", status: "good" });
  }
  for (const [key, group] of Object.entries(apiBuilds?.versions ?? {})) {
    const match = kVersionKey.exec(key);
    if (!match) continue;
    addVersion(key, Number(match[1]), Number(match[2]));
    for (const build of group.builds) addBuild(key, build);
  }
  for (const key of Object.keys(buildsByVersion)) buildsByVersion[key].sort(compareBuildsNewestFirst);
  const sorted = [...versions.values()].sort((a, b) => b.majorVersion - a.majorVersion || b.minorVersion - a.minorVersion);
  return { versions: sorted, buildsByVersion };
}

/** The first gold build, else the first build. */
export function defaultBuild(builds: SideFxBuild[]): SideFxBuild | undefined {
  return builds.find((b) => b.release === "gold") ?? builds[0];
}

/** The first version with a gold build, else the first with builds, else the first. */
export function defaultVersion(catalogue: Catalogue): CatalogueVersion | undefined {
  const { versions, buildsByVersion } = catalogue;
  return (
    versions.find((v) => (buildsByVersion[v.version] ?? []).some((b) => b.release === "gold")) ??
    versions.find((v) => (buildsByVersion[v.version] ?? []).length > 0) ??
    versions[0]
  );
}

/** A version with builds but none of them gold. */
export function isBetaVersion(builds: SideFxBuild[]): boolean {
  return builds.length > 0 && !builds.some((b) => b.release === "gold");
}

/** "{version}.{default build}", or the version alone without builds. */
export function versionWithDefaultBuild(version: string, builds: SideFxBuild[]): string {
  const build = defaultBuild(builds);
  return build ? `${version}.${build.build}` : version;
}

/** The newest valid installed build of a version key ("20.5"), if this machine has one. */
export function newestInstalledBuild(key: string, installations: HoudiniInstallation[]): string | undefined {
  const builds: SideFxBuild[] = [];
  for (const install of installations) {
    const match = kVersionKey.exec(install.version);
    if (install.isValid && match?.[3] !== undefined && `${match[1]}.${match[2]}` === key)
      builds.push({ build: match[3], date: "", release: "gold", status: "good" });
  }
  return builds.sort(compareBuildsNewestFirst)[0]?.build;
}

/**
 * The form's version filled in as the catalogue allows; null when nothing changes. A version
 * without its build takes the newest build of it installed here, so a project that was ready
 * stays ready; SideFX's default build only when none is installed. `installations` is null
 * while the first scan is still under way: a two-part version then waits for it.
 */
export function autoFilledVersion(
  current: string,
  catalogue: Catalogue,
  installations: HoudiniInstallation[] | null = [],
): string | null {
  const parts = current.split(".").filter((p) => p !== "");
  if (parts.length >= 3) return null;
  if (catalogue.versions.length === 0) return null;
  if (parts.length === 2) {
    if (installations === null) return null;
    const key = `${parts[0]}.${parts[1]}`;
    const installed = newestInstalledBuild(key, installations);
    const filled = installed
      ? `${key}.${installed}`
      : versionWithDefaultBuild(key, catalogue.buildsByVersion[key] ?? []);
    return filled === current ? null : filled;
  }
  if (current.trim() !== "") return null;
  const fallback = defaultVersion(catalogue);
  if (!fallback) return null;
  return versionWithDefaultBuild(fallback.version, catalogue.buildsByVersion[fallback.version] ?? []);
}

/** Whether an installation serves the version: the same text, or a build under the prefix. */
export function versionMatches(installVersion: string, wanted: string): boolean {
  return installVersion === wanted || installVersion.startsWith(`${wanted}.`);
}

/** The version key and build of a field value ("20.5.410" gives "20.5" and "410"). */
export function splitVersion(value: string): { key: string | null; build: string | null } {
  const match = kVersionKey.exec(value);
  if (!match) return { key: null, build: null };
  return { key: `${match[1]}.${match[2]}`, build: match[3] ?? null };
}
