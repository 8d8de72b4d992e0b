// Deleting a project from the list after its confirmation: a team project on the service through
// its team, a personal one in the local database. The outcome is told to the user either way.
import type { Project, Team, TeamProject } from "../../lib/bindings";
import { reportUiError } from "../../stores/report";
import { useProjectsStore } from "../../stores/projects";
import { useTeamsStore } from "../../stores/teams";
import { showToast } from "../../stores/toast";
import { kMissingTeamSlug, owningTeamSlug } from "./project-list";

export type Deleting = { kind: "local"; project: Project } | { kind: "team"; project: TeamProject };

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
