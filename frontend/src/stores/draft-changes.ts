// What an unpublished draft changes in its team project: the labels of the differing fields,
// in a fixed order. A field counts only when the draft sets it.
import type { EnvVarMethod, TeamProject, UpdateTeamProjectRequest } from "../lib/bindings";

/** The same texts, whatever their order and repetition. */
export function sameStringSet(a: readonly string[], b: readonly string[]): boolean {
  const left = new Set(a);
  const right = new Set(b);
  return left.size === right.size && [...left].every((v) => right.has(v));
}

type EnvMap = Record<string, string> | null | undefined;
type MethodMap = Record<string, EnvVarMethod> | null | undefined;

/** The same keys with the same values and methods; a missing method counts as "set". */
export function sameEnvironment(aVars: EnvMap, aMethods: MethodMap, bVars: EnvMap, bMethods: MethodMap): boolean {
  const a = aVars ?? {};
  const b = bVars ?? {};
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every(
    (key) =>
      Object.hasOwn(b, key) &&
      a[key] === b[key] &&
      (aMethods?.[key] ?? "set") === (bMethods?.[key] ?? "set"),
  );
}

const orEmpty = (value: string | null | undefined) => value ?? "";

export function draftChanges(data: UpdateTeamProjectRequest, project: TeamProject): string[] {
  const changes: string[] = [];
  const set = (value: unknown) => value !== undefined && value !== null;
  if (set(data.name) && data.name !== project.name) changes.push("name");
  if (set(data.description) && orEmpty(data.description) !== orEmpty(project.description))
    changes.push("description");
  if (set(data.houdiniVersion) && data.houdiniVersion !== project.houdiniVersion) changes.push("Houdini version");
  if (set(data.bannerUrl) && orEmpty(data.bannerUrl) !== orEmpty(project.bannerUrl)) changes.push("banner");
  if (set(data.splashUrl) && orEmpty(data.splashUrl) !== orEmpty(project.splashUrl)) changes.push("splash");
  if (set(data.includeDefaultPackage) && data.includeDefaultPackage !== (project.includeDefaultPackage ?? true))
    changes.push("default package");
  if (set(data.packageIds)) {
    const published = project.packageIds ?? [];
    const drafted = data.packageIds ?? [];
    if (drafted.length !== published.length || drafted.some((id, i) => id !== published[i])) changes.push("packages");
  }
  if (set(data.disabledPackageIds) && !sameStringSet(data.disabledPackageIds ?? [], project.disabledPackageIds ?? []))
    changes.push("disabled packages");
  if (
    (set(data.envVars) || set(data.envVarMethods)) &&
    !sameEnvironment(
      data.envVars ?? project.envVars,
      data.envVarMethods ?? project.envVarMethods,
      project.envVars,
      project.envVarMethods,
    )
  )
    changes.push("environment");
  if (set(data.disabledEnvVars) && !sameStringSet(data.disabledEnvVars ?? [], project.disabledEnvVars ?? []))
    changes.push("disabled env vars");
  return changes;
}
