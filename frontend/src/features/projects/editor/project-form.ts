// The project editor's form model: its values, their rules, the values a project opens with,
// and the request a save sends.
import type {
  CreateProjectRequest,
  EnvVarMethod,
  Project,
  TeamProject,
  UpdateProjectRequest,
  UpdateTeamProjectRequest,
} from "../../../lib/bindings";

export type PackageRow = { value: string; version: string; disabled?: boolean };
export type EnvRow = { key: string; value: string; method: EnvVarMethod; disabled?: boolean };

export type ProjectFormValues = {
  name: string;
  description: string;
  houdiniVersion: string;
  owner: string;
  teamSlug: string;
  packageIds: PackageRow[];
  includeDefaultPackage: boolean;
  bannerUrl: string;
  splashUrl: string;
  envVars: EnvRow[];
};

export const SAVE_DEBOUNCE_MS = 1500;
export const VERIFY_DEBOUNCE_MS = 600;

/** The rules of each field and their messages, in the form library's terms. */
export const kRules = {
  name: {
    required: "Name is required",
    maxLength: { value: 100, message: "Name must be at most 100 characters" },
  },
  description: { maxLength: { value: 2000, message: "Description must be at most 2000 characters" } },
  houdiniVersion: {
    required: "Houdini version is required",
    pattern: { value: /^\d+\.\d+\.\d+/, message: "Select a Houdini build for this version" },
  },
  owner: { required: "Owner is required" },
  envVars: {
    validate: (rows: EnvRow[]) => rows.every((row) => row.key.length > 0) || "Key is required",
  },
} as const;

/** Split at the last "@" unless it is the first or the last character. */
export function splitPackageSpec(spec: string): { path: string; version: string | null } {
  const at = spec.lastIndexOf("@");
  if (at <= 0 || at === spec.length - 1) return { path: spec, version: null };
  return { path: spec.slice(0, at), version: spec.slice(at + 1) };
}

export function specToRow(spec: string): PackageRow {
  const { path, version } = splitPackageSpec(spec);
  return { value: path, version: version ?? "" };
}

export function rowToSpec(row: PackageRow): string {
  return row.version ? `${row.value}@${row.version}` : row.value;
}

export function parseEnvMethod(value: unknown): EnvVarMethod {
  if (value === undefined || value === null || value === "") return "set";
  if (value === "set" || value === "prepend" || value === "append") return value;
  throw new Error(`Invalid env var method: ${JSON.stringify(value)}`);
}

type Editable = {
  name?: string | null;
  description?: string | null;
  houdiniVersion?: string | null;
  packageIds?: string[] | null;
  disabledPackageIds?: string[] | null;
  includeDefaultPackage?: boolean | null;
  bannerUrl?: string | null;
  splashUrl?: string | null;
  envVars?: Record<string, string> | null;
  envVarMethods?: Record<string, EnvVarMethod> | null;
  disabledEnvVars?: string[] | null;
};

function valuesFrom(source: Editable): Omit<ProjectFormValues, "owner" | "teamSlug"> {
  const disabledPackages = new Set(source.disabledPackageIds ?? []);
  const disabledVars = new Set(source.disabledEnvVars ?? []);
  return {
    name: source.name ?? "",
    description: source.description ?? "",
    houdiniVersion: source.houdiniVersion ?? "",
    packageIds: (source.packageIds ?? []).map((spec) => {
      const row = specToRow(spec);
      return disabledPackages.has(row.value) ? { ...row, disabled: true } : row;
    }),
    includeDefaultPackage: source.includeDefaultPackage ?? true,
    bannerUrl: source.bannerUrl ?? "",
    splashUrl: source.splashUrl ?? "",
    envVars: Object.entries(source.envVars ?? {}).map(([key, value]) => ({
      key,
      value,
      method: parseEnvMethod(source.envVarMethods?.[key]),
      ...(disabledVars.has(key) ? { disabled: true } : {}),
    })),
  };
}

export type EditorTarget =
  | { mode: "create"; orgSlug?: string; teamSlug?: string; defaultVersion: string }
  | { mode: "edit"; project: Project }
  | { mode: "edit-team"; project: TeamProject; draft?: UpdateTeamProjectRequest; orgSlug?: string };

export function buildFormDefaults(target: EditorTarget): ProjectFormValues {
  if (target.mode === "create") {
    return {
      ...valuesFrom({}),
      houdiniVersion: target.defaultVersion,
      owner: target.orgSlug ?? "personal",
      teamSlug: target.teamSlug ?? "",
    };
  }
  if (target.mode === "edit") {
    return { ...valuesFrom(target.project), owner: target.project.organizationSlug ?? "personal", teamSlug: "" };
  }
  const merged: Editable = { ...target.project };
  for (const [key, value] of Object.entries(target.draft ?? {})) {
    if (value !== undefined && value !== null) (merged as Record<string, unknown>)[key] = value;
  }
  return { ...valuesFrom(merged), owner: target.orgSlug ?? "personal", teamSlug: target.project.teamSlug ?? "" };
}

export type SavePayload = {
  envVars: Record<string, string>;
  envVarMethods: Record<string, EnvVarMethod>;
  organizationSlug?: string;
  packageIds: string[];
  disabledPackageIds: string[];
  disabledEnvVars: string[];
};

/** Variable rows first, then package overrides, which win for the same key. */
export function toSavePayload(
  values: ProjectFormValues,
  overrides: Record<string, { value: string; method: EnvVarMethod }> = {},
): SavePayload {
  const envVars: Record<string, string> = {};
  const envVarMethods: Record<string, EnvVarMethod> = {};
  for (const row of values.envVars) {
    envVars[row.key] = row.value;
    envVarMethods[row.key] = row.method;
  }
  for (const [key, override] of Object.entries(overrides)) {
    envVars[key] = override.value;
    envVarMethods[key] = override.method;
  }
  return {
    envVars,
    envVarMethods,
    ...(values.owner === "personal" ? {} : { organizationSlug: values.owner }),
    packageIds: values.packageIds.map(rowToSpec),
    disabledPackageIds: values.packageIds.filter((r) => r.disabled).map((r) => r.value),
    disabledEnvVars: values.envVars.filter((r) => r.disabled).map((r) => r.key),
  };
}

const orAbsent = <T>(list: T[]): T[] | undefined => (list.length > 0 ? list : undefined);
const recordOrAbsent = <T>(map: Record<string, T>) => (Object.keys(map).length > 0 ? map : undefined);

export function createRequest(values: ProjectFormValues, payload: SavePayload): CreateProjectRequest {
  return {
    name: values.name.trim(),
    description: values.description.trim() || undefined,
    houdiniVersion: values.houdiniVersion,
    packageIds: orAbsent(payload.packageIds),
    disabledPackageIds: orAbsent(payload.disabledPackageIds),
    disabledEnvVars: orAbsent(payload.disabledEnvVars),
    bannerUrl: values.bannerUrl || undefined,
    splashUrl: values.splashUrl || undefined,
    envVars: recordOrAbsent(payload.envVars),
    envVarMethods: recordOrAbsent(payload.envVarMethods),
    includeDefaultPackage: values.includeDefaultPackage,
    organizationSlug: payload.organizationSlug,
  } as CreateProjectRequest;
}

export function updateRequest(id: string, values: ProjectFormValues, payload: SavePayload): UpdateProjectRequest {
  return {
    id,
    name: values.name.trim(),
    description: values.description.trim() || null,
    houdiniVersion: values.houdiniVersion,
    organizationSlug: payload.organizationSlug ?? null,
    packageIds: payload.packageIds,
    disabledPackageIds: payload.disabledPackageIds,
    disabledEnvVars: payload.disabledEnvVars,
    bannerUrl: values.bannerUrl || null,
    splashUrl: values.splashUrl || null,
    envVars: payload.envVars,
    envVarMethods: payload.envVarMethods,
    includeDefaultPackage: values.includeDefaultPackage,
  } as UpdateProjectRequest;
}

export function teamRequest(values: ProjectFormValues, payload: SavePayload): UpdateTeamProjectRequest {
  return {
    name: values.name.trim(),
    description: values.description.trim() || undefined,
    houdiniVersion: values.houdiniVersion,
    packageIds: payload.packageIds,
    disabledPackageIds: payload.disabledPackageIds,
    disabledEnvVars: payload.disabledEnvVars,
    bannerUrl: values.bannerUrl || undefined,
    splashUrl: values.splashUrl || undefined,
    envVars: payload.envVars,
    envVarMethods: payload.envVarMethods,
    includeDefaultPackage: values.includeDefaultPackage,
  };
}
