// The rules of teams and their members that several views share: roles, rights, the delete
// confirmation's text and the member list of the settings page.
import type { AvailableTeamMember, Team, TeamMember } from "../../lib/bindings";

export const TEAM_ROLES = ["TEAM_ADMIN", "TEAM_MEMBER", "TEAM_VIEWER"] as const;

/** A team role without its "TEAM_" prefix ("TEAM_ADMIN" → "ADMIN"). */
export function roleLabel(role: string): string {
  return role.startsWith("TEAM_") ? role.slice("TEAM_".length) : role;
}

export function isOrgAdminRole(role: string | null | undefined): boolean {
  return role === "OWNER" || role === "ADMIN";
}

/** An organization administrator, or the team's own administrator. */
export function canEditTeam(team: Pick<Team, "role">, orgRole: string | null | undefined): boolean {
  return isOrgAdminRole(orgRole) || team.role === "TEAM_ADMIN";
}

export function teamDeleteText(name: string, projectCount: number): string {
  let text = `Are you sure you want to delete “${name}”? This will remove all team members, and deleting the team cannot be undone.`;
  if (projectCount > 0) {
    const one = projectCount === 1;
    text +=
      ` The following ${one ? "project" : "projects"} will be detached from the team and will no longer appear in ` +
      `Brackenfold Desktop, until an organization admin reassigns ${one ? "it" : "them"} to another team:`;
  }
  return text;
}

/** Teams whose name or description holds the search text (any case), sorted by name. */
export function filterTeams(teams: Team[], search: string): Team[] {
  const needle = search.trim().toLowerCase();
  return teams
    .filter(
      (t) =>
        !needle || t.name.toLowerCase().includes(needle) || (t.description ?? "").toLowerCase().includes(needle),
    )
    .sort((a, b) => a.name.localeCompare(b.name));
}

export type MemberEntry =
  | { kind: "member"; member: TeamMember }
  | { kind: "available"; member: AvailableTeamMember };

/** The team's members first, then the organization members who could join, each user once. */
export function mergeMembers(members: TeamMember[], available: AvailableTeamMember[]): MemberEntry[] {
  const seen = new Set<string>();
  const out: MemberEntry[] = [];
  for (const member of members) {
    if (seen.has(member.userId)) continue;
    seen.add(member.userId);
    out.push({ kind: "member", member });
  }
  for (const member of available) {
    if (seen.has(member.userId)) continue;
    seen.add(member.userId);
    out.push({ kind: "available", member });
  }
  return out;
}

/** Entries whose e-mail or name holds the search text, any case. */
export function filterMembers(entries: MemberEntry[], search: string): MemberEntry[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return entries;
  return entries.filter(
    ({ member }) =>
      member.email.toLowerCase().includes(needle) || (member.name ?? "").toLowerCase().includes(needle),
  );
}
