// What a team project's card does with its unpublished draft: publish it to the service, or
// throw it away.
import type { TeamProject } from "../../lib/bindings";
import { reportUiError } from "../../lib/report";
import { useTeamsStore } from "../../stores/teams";
import { showToast } from "../../stores/toast";

export async function publishFromCard(orgSlug: string, project: TeamProject): Promise<void> {
  const teams = useTeamsStore.getState();
  try {
    await teams.publishProject(orgSlug, project.id, project.teamSlug);
  } catch (error) {
    reportUiError("Publish failed", error);
    return;
  }
  showToast("success", "Project published");
  await teams.fetchTeamProjects(orgSlug);
}

export async function discardFromCard(project: TeamProject): Promise<void> {
  try {
    await useTeamsStore.getState().discardTeamProjectDraft(project.id);
  } catch (error) {
    reportUiError("Failed to discard unpublished changes", error);
    return;
  }
  showToast("success", `Discarded unpublished changes to "${project.name}"`);
}
