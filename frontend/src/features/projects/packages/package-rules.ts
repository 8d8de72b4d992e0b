// The rules of the project's package section: which package request names which package, the effective
// value and method of a declared variable, the ones still needing a value, conflicts, and how
// custom rows become package overrides.
import type { EnvVarMethod, PackageEnvVar } from "../../../lib/bindings";

export const kDefaultPackagePath = "brackenfold/brackenfold";

export type PackageRow = { value: string; version: string; disabled?: boolean };
export type EnvRow = { key: string; value: string; method: EnvVarMethod; disabled?: boolean };
export type Override = { value: string; method: EnvVarMethod };
export type Overrides = Record<string, Override>;

/** A request's path: the text before the last "@", unless that "@" is first or last. */
export function specPath(spec: string): string {
  const at = spec.lastIndexOf("@");
  return at <= 0 || at === spec.length - 1 ? spec : spec.slice(0, at);
}

/** The request names the package: equal paths, or one ends with "/" and the other. */
export function packageSpecMatches(spec: string, name: string): boolean {
  const path = specPath(spec);
  return path === name || path.endsWith(`/${name}`) || name.endsWith(`/${path}`);
}

/** "set" for an absent or empty method; an unknown one is a programming error. */
export function parseEnvMethod(value: unknown): EnvVarMethod {
  if (value === undefined || value === null || value === "") return "set";
  if (value === "set" || value === "prepend" || value === "append") return value;
  throw new Error(`Invalid env var method: ${JSON.stringify(value)}`);
}

export function effectiveValue(variable: PackageEnvVar, overrides: Overrides): string {
  return overrides[variable.key]?.value ?? variable.value;
}

export function effectiveMethod(variable: PackageEnvVar, overrides: Overrides): EnvVarMethod {
  return overrides[variable.key]?.method ?? parseEnvMethod(variable.method);
}

/** The package's row, when it is listed and enabled. */
function enabledRowOf(rows: PackageRow[], packageName: string): PackageRow | undefined {
  return rows.find((row) => !row.disabled && packageSpecMatches(row.value, packageName));
}

/** Required variables of enabled packages whose effective value is blank, one per key. */
export function unfilledKeys(rows: PackageRow[], vars: PackageEnvVar[], overrides: Overrides): string[] {
  const keys: string[] = [];
  for (const variable of vars) {
    if (!variable.required || !enabledRowOf(rows, variable.packageName)) continue;
    if (effectiveValue(variable, overrides).trim() !== "") continue;
    if (!keys.includes(variable.key)) keys.push(variable.key);
  }
  return keys;
}

export function isUnfilled(variable: PackageEnvVar, overrides: Overrides): boolean {
  return variable.required && effectiveValue(variable, overrides).trim() === "";
}

/** The other packages that "set" the same key, when this variable's effective method is set. */
export function conflictingPackages(
  variable: PackageEnvVar,
  vars: PackageEnvVar[],
  overrides: Overrides,
): string[] {
  if (effectiveMethod(variable, overrides) !== "set") return [];
  const setters = vars.filter((v) => v.key === variable.key && effectiveMethod(v, overrides) === "set");
  if (setters.length < 2) return [];
  return setters.filter((v) => v !== variable).map((v) => v.packageName);
}

/**
 * The first non-empty discovery: custom rows whose key a package declares leave the custom rows
 * and become overrides, keeping their value; the method is the stored one, else the row's,
 * else the declared one.
 */
export function takeOverOverrides(
  rows: EnvRow[],
  vars: PackageEnvVar[],
  overrides: Overrides,
  storedMethods: Record<string, EnvVarMethod>,
): { rows: EnvRow[]; overrides: Overrides } {
  const declared = new Map<string, PackageEnvVar>();
  for (const v of vars) if (!declared.has(v.key)) declared.set(v.key, v);
  const next: Overrides = { ...overrides };
  const kept: EnvRow[] = [];
  for (const row of rows) {
    const variable = declared.get(row.key);
    if (!variable) {
      kept.push(row);
      continue;
    }
    next[row.key] = {
      value: row.value,
      method: storedMethods[row.key] ?? row.method ?? parseEnvMethod(variable.method),
    };
  }
  return { rows: kept, overrides: next };
}

/** Later discoveries: overrides of keys no longer declared are dropped. */
export function pruneOverrides(overrides: Overrides, vars: PackageEnvVar[]): Overrides {
  const declared = new Set(vars.map((v) => v.key));
  const next: Overrides = {};
  for (const [key, value] of Object.entries(overrides)) if (declared.has(key)) next[key] = value;
  return next;
}

/**
 * The overrides that the package rows `rows` still declare, by what discovery found of the
 * packages: removing a package drops its variables' overrides. The same map when none goes, or
 * when discovery found nothing to tell by.
 */
export function overridesForRows(overrides: Overrides, vars: PackageEnvVar[], rows: PackageRow[]): Overrides {
  if (vars.length === 0) return overrides;
  const listed = vars.filter((v) => rows.some((row) => packageSpecMatches(row.value, v.packageName)));
  const next = pruneOverrides(overrides, listed);
  return Object.keys(next).length === Object.keys(overrides).length ? overrides : next;
}

/** Numeric parts compared as numbers, the rest as text: newest first. */
export function compareVersionsDescending(a: string, b: string): number {
  const pa = a.split(/[.+-]/);
  const pb = b.split(/[.+-]/);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const x = pa[i] ?? "";
    const y = pb[i] ?? "";
    const nx = /^\d+$/.test(x) ? Number(x) : NaN;
    const ny = /^\d+$/.test(y) ? Number(y) : NaN;
    if (!Number.isNaN(nx) && !Number.isNaN(ny)) {
      if (nx !== ny) return ny - nx;
    } else if (x !== y) {
      return x < y ? 1 : -1;
    }
  }
  return 0;
}
