// Deleting a project from the list after its confirmation: a team project on the service through
// its team, a personal one in the local database. The outcome is told to the user either way.
import type { Project, SessionView, Team, TeamProject } from "../../lib/bindings";
import { isEnded } from "../../stores/session-ends";
import { reportUiError } from "../../stores/report";
import { useProjectsStore } from "../../stores/projects";
import { useTeamsStore } from "../../stores/teams";
import { showToast } from "../../stores/toast";
import { kMissingTeamSlug, owningTeamSlug } from "./project-list";

export type Deleting = { kind: "local"; project: Project } | { kind: "team"; project: TeamProject };

/** The Houdini sessions of a project that still run. */
export function runningSessionsOf(projectId: string, sessions: SessionView[]): number {
  return sessions.filter((s) => s.projectId === projectId && !isEnded(s.state)).length;
}

/**
 * The confirmation's text; a Houdini still running for the project is named, since deleting the
 * project leaves it open.
 */
export function deleteConfirmText(name: string, running: number): string {
  const base = `Are you sure you want to delete “${name}”? This action cannot be undone.`;
  if (running === 0) return base;
  const which = running === 1 ? "Houdini is" : `${running} Houdini sessions are`;
  return `${base} ${which} still running for this project: ${running === 1 ? "it stays" : "they stay"} open, and the Sessions tab keeps the project's name.`;
}

export async function deleteListedProject(deleting: Deleting, orgSlug: string | undefined, teams: Team[]) {
  const label = deleting.kind === "team" ? "Team project" : "Project";
  try {
    if (deleting.kind === "team") {
      // A team project's id means nothing to the local database: without its team there is
      // nothing this program may delete.
      const teamSlug = owningTeamSlug(deleting.project, teams);
      if (!orgSlug || !teamSlug) throw new Error(kMissingTeamSlug);
      await useTeamsStore.getState().deleteTeamProject(orgSlug, teamSlug, deleting.project.id);
    } else {
      await useProjectsStore.getState().deleteProject(deleting.project.id);
    }
    showToast("success", `${label} deleted`);
  } catch (error) {
    reportUiError(`Failed to delete ${label.toLowerCase()}`, error);
  }
}
