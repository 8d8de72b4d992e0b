// The rules of the projects list: which projects show in a scope and in what order, who may
// create or edit, and whether a project's Houdini is there to launch it.
import type { HoudiniInstallation, Organization, Project, Team, TeamProject } from "../../lib/bindings";
import type { Scope } from "../../stores/scope";

export type ProjectItem =
  | { kind: "local"; project: Project }
  | { kind: "team"; project: TeamProject; canEdit: boolean };

type Ordered = { id: string; sortOrder?: number | null };

/** Numeric sortOrder first, ascending; then the fallback; then the ids. */
export function compareByOrder<T extends Ordered>(a: T, b: T, fallback: (a: T, b: T) => number): number {
  const ao = typeof a.sortOrder === "number" ? a.sortOrder : null;
  const bo = typeof b.sortOrder === "number" ? b.sortOrder : null;
  if (ao !== null && bo !== null && ao !== bo) return ao - bo;
  if (ao !== null && bo === null) return -1;
  if (ao === null && bo !== null) return 1;
  const byFallback = fallback(a, b);
  return byFallback !== 0 ? byFallback : a.id.localeCompare(b.id);
}

function time(text: string | null | undefined): number {
  const value = text ? Date.parse(text) : NaN;
  return Number.isNaN(value) ? 0 : value;
}

export function isOrgAdminRole(role: string | null | undefined): boolean {
  return role === "OWNER" || role === "ADMIN";
}

export function canEditTeam(team: Team, orgRole: string | null | undefined): boolean {
  return isOrgAdminRole(orgRole) || team.role === "TEAM_ADMIN";
}

export function buildProjectList(input: {
  projects: Project[];
  teamProjects: TeamProject[];
  teams: Team[];
  scope: Scope;
  search: string;
  orgRole: string | null | undefined;
}): ProjectItem[] {
  const needle = input.search.toLowerCase();
  const matches = (name: string) => !needle || name.toLowerCase().includes(needle);
  const local = input.projects
    .filter((p) =>
      input.scope.kind === "personal" ? !p.organizationSlug : p.organizationSlug === input.scope.slug,
    )
    .filter((p) => matches(p.name))
    .sort((a, b) => compareByOrder(a, b, (x, y) => time(y.lastUsed) - time(x.lastUsed)))
    .map((project): ProjectItem => ({ kind: "local", project }));
  if (input.scope.kind !== "organization") return local;
  const team = input.teamProjects
    .filter((p) => matches(p.name))
    .sort((a, b) => compareByOrder(a, b, (x, y) => time(y.updatedAt) - time(x.updatedAt)))
    .map((project): ProjectItem => {
      const owner = input.teams.find((t) => t.name === project.teamName);
      return { kind: "team", project, canEdit: owner ? canEditTeam(owner, input.orgRole) : false };
    });
  return [...local, ...team];
}

/** Said when a team project's team cannot be told, instead of acting on the wrong project. */
export const kMissingTeamSlug = "Team project is missing teamSlug — refresh the project list and try again";

/**
 * The slug of the team that owns a team project: the project's own, else that of the loaded team
 * named by its `teamName` (the team its edit right comes from); null when neither is known.
 */
export function owningTeamSlug(project: TeamProject, teams: Team[]): string | null {
  if (project.teamSlug) return project.teamSlug;
  return teams.find((t) => t.name === project.teamName)?.slug ?? null;
}

export type CreateRights = { allowed: true } | { allowed: false; reason: string; admin: boolean; noTeam: boolean };

export function createRights(scope: Scope, teams: Team[], orgRole: string | null | undefined): CreateRights {
  if (scope.kind === "personal") return { allowed: true };
  if (teams.some((t) => canEditTeam(t, orgRole))) return { allowed: true };
  const admin = isOrgAdminRole(orgRole);
  const noTeam = !admin && teams.length === 0;
  const reason = admin
    ? "Create a team first to add projects to it."
    : noTeam
      ? "You need to be assigned to a team to add projects."
      : "You need Team Admin permission to create projects.";
  return { allowed: false, reason, admin, noTeam };
}

export function orgRoleOf(scope: Scope, organizations: Organization[]): string | null {
  if (scope.kind !== "organization") return null;
  return organizations.find((o) => o.slug === scope.slug)?.role ?? null;
}

/** Equal, or the installed version continues the wanted one after a ".". */
export function versionMatches(installed: string, wanted: string): boolean {
  return installed === wanted || installed.startsWith(`${wanted}.`);
}

export function isProjectReady(
  project: { houdiniPath?: string | null; houdiniVersion?: string | null },
  installations: HoudiniInstallation[],
): boolean {
  if (project.houdiniPath) return true;
  const wanted = project.houdiniVersion;
  if (!wanted) return false;
  return installations.some((i) => i.isValid && versionMatches(i.version, wanted));
}

/** The index list after dropping `active` on `over`; null when nothing moves. */
export function movedIds(ids: string[], active: string, over: string | null): string[] | null {
  if (!over || active === over) return null;
  const from = ids.indexOf(active);
  const to = ids.indexOf(over);
  if (from < 0 || to < 0) return null;
  const next = [...ids];
  next.splice(from, 1);
  next.splice(to, 0, active);
  return next;
}
