// What a team project's card does with its unpublished draft: publish it to the service, fix the
// packages the service refused and publish again, or throw it away.
import type { TeamProject, UpdateTeamProjectRequest } from "../../../lib/bindings";
import { reportUiError } from "../../../stores/report";
import { useTeamsStore } from "../../../stores/teams";
import { showToast } from "../../../stores/toast";
import { specToRow, rowToSpec, type PackageRow } from "../editor/project-form";
import { kMissingTeamSlug } from "../project-list";
import { applyIssueChoices, choiceCounts, fromBlockers, type IssueChoice, type UnavailablePackage } from "../packages/package-issues";
import { publishBlockers, reportNotPublishable } from "../packages/report-not-publishable";

/** A publish the service refused for packages, ready for the user to fix. */
export type BlockedPublish = { orgSlug: string; project: TeamProject; issues: UnavailablePackage[] };

const kNothingToPublish = "There are no unpublished changes to publish";

export const PUBLISH_BLOCKED_REASON = "This project can't be published as it is.";

function reportPublishFailure(project: TeamProject, error: unknown): void {
  if (!reportNotPublishable(error, `Cannot publish "${project.name}"`)) reportUiError("Publish failed", error);
}

/**
 * Publishes the card's draft. A refusal for packages goes to `onBlocked` when the user may edit
 * the project's team, so that it can be fixed; any other failure is reported.
 */
export async function publishFromCard(
  orgSlug: string,
  project: TeamProject,
  mayEditTeam: boolean,
  onBlocked: (blocked: BlockedPublish) => void,
): Promise<void> {
  const teams = useTeamsStore.getState();
  try {
    // Without its team, or without a draft, nothing would be published: say so, not "published".
    if (!project.teamSlug) throw new Error(kMissingTeamSlug);
    const published = await teams.publishProject(orgSlug, project.id, project.teamSlug);
    if (!published) throw new Error(kNothingToPublish);
  } catch (error) {
    const blockers = publishBlockers(error);
    if (blockers && project.teamSlug && mayEditTeam) {
      onBlocked({ orgSlug, project, issues: fromBlockers(blockers) });
      return;
    }
    reportPublishFailure(project, error);
    return;
  }
  showToast("success", "Project published");
  await teams.fetchTeamProjects(orgSlug);
}

/** The draft's package rows, else the project's, with their disabled flags. */
export function draftPackageRows(draft: UpdateTeamProjectRequest | undefined, project: TeamProject): PackageRow[] {
  const specs = draft?.packageIds ?? project.packageIds ?? [];
  const disabled = new Set(draft?.disabledPackageIds ?? project.disabledPackageIds ?? []);
  return specs.map((spec) => {
    const row = specToRow(spec);
    return disabled.has(row.value) ? { ...row, disabled: true } : row;
  });
}

/** "Removed 1 package, updated 2": what the fix changed. */
export function fixDescription(choices: Record<string, IssueChoice>): string | undefined {
  const { removed, updated } = choiceCounts(choices);
  const parts: string[] = [];
  if (removed > 0) parts.push(`Removed ${removed} ${removed === 1 ? "package" : "packages"}`);
  if (updated > 0) parts.push(`updated ${updated}`);
  return parts.length > 0 ? parts.join(", ") : undefined;
}

/**
 * Applies the user's choices to the draft's packages, saves the draft and publishes it again.
 * Failures are reported here, so the dialog closes whatever the outcome.
 */
export async function fixAndPublish(blocked: BlockedPublish, choices: Record<string, IssueChoice>): Promise<void> {
  const { orgSlug, project } = blocked;
  const teamSlug = project.teamSlug;
  if (!teamSlug) return;
  const teams = useTeamsStore.getState();
  const data = (teams.teamProjectDrafts[project.id]?.data ?? {}) as UpdateTeamProjectRequest;
  const rows = applyIssueChoices(draftPackageRows(data, project), choices);
  try {
    await teams.saveTeamProjectDraft(project.id, orgSlug, teamSlug, {
      ...data,
      packageIds: rows.map(rowToSpec),
      disabledPackageIds: rows.filter((r) => r.disabled).map((r) => r.value),
    });
    await useTeamsStore.getState().publishProject(orgSlug, project.id, teamSlug);
  } catch (error) {
    reportPublishFailure(project, error);
    return;
  }
  showToast("success", "Project published", { description: fixDescription(choices) });
  await useTeamsStore.getState().fetchTeamProjects(orgSlug);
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
