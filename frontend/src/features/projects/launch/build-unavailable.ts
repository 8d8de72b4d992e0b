// What follows a preparation that failed because SideFX no longer lists the project's pinned
// build: which dialog opens (editable, or read-only for a team the user may not edit), and the
// replacement build written to the project before the preparation is tried again.
import { create } from "zustand";
import {
  commands,
  type AppError,
  type SideFxBuild,
  type Team,
  type TeamProject,
  type UpdateProjectRequest,
  type UpdateTeamProjectRequest,
} from "../../../lib/bindings";
import { appErrorDetails } from "../../../lib/errors";
import { reportUiError } from "../../../stores/report";
import { useHoudiniStore } from "../../../stores/houdini";
import { useProjectsStore } from "../../../stores/projects";
import { useScopeStore } from "../../../stores/scope";
import { useTeamsStore } from "../../../stores/teams";
import { showToast } from "../../../stores/toast";
import { reportNotPublishable } from "../packages/package-issues";
import { canEditTeam } from "../project-list";
import type { BuildDialogMode } from "./BuildUnavailableDialog";

export type BuildUnavailableDetails = Extract<NonNullable<AppError["details"]>, { kind: "houdini_build_unavailable" }>;

export type BuildUnavailableRequest = {
  projectId: string;
  projectName: string;
  details: BuildUnavailableDetails;
  mode: BuildDialogMode;
  ownerLabel?: string;
  /** A team project: where its update goes. */
  team?: { orgSlug: string; teamSlug: string };
};

type BuildUnavailableState = {
  request: BuildUnavailableRequest | null;
  show: (request: BuildUnavailableRequest) => void;
  close: () => void;
};

export const useBuildUnavailableStore = create<BuildUnavailableState>((set) => ({
  request: null,
  show: (request) => set({ request }),
  close: () => set({ request: null }),
}));

export function buildUnavailableDetails(error: unknown): BuildUnavailableDetails | undefined {
  return appErrorDetails(error, "houdini_build_unavailable");
}

/** The dialog for a team project: editable for the team's editors, else read-only naming it. */
export function teamBuildDialog(
  project: TeamProject,
  teams: Team[],
  orgRole: string | null | undefined,
): { mode: BuildDialogMode; ownerLabel?: string; teamSlug?: string } {
  const team = teams.find((t) => t.name === project.teamName);
  if (team && canEditTeam(team, orgRole)) return { mode: "editable", teamSlug: team.slug };
  return { mode: "readOnly", ownerLabel: project.teamName || "Team" };
}

/**
 * `teamBuildDialog` for a team project of `orgSlug`, from that organization's teams (the loaded
 * ones when they are its, else read afresh; none when they cannot be read) and the user's role in
 * it.
 */
export async function teamBuildAccess(orgSlug: string, project: TeamProject): Promise<ReturnType<typeof teamBuildDialog>> {
  const loaded = useTeamsStore.getState();
  let teams = loaded.teamsOrgSlug === orgSlug ? loaded.teams : null;
  if (teams === null) teams = await commands.teamList(orgSlug).catch(() => [] as Team[]);
  const orgRole = useScopeStore.getState().organizations.find((o) => o.slug === orgSlug)?.role ?? null;
  return teamBuildDialog(project, teams, orgRole);
}

// An update that changes only what it names: null leaves a field as stored.
const kUnchanged: Omit<UpdateProjectRequest, "id"> = {
  name: null,
  houdiniVersion: null,
  platform: null,
  envVars: null,
  envVarMethods: null,
  packageIds: null,
  disabledPackageIds: null,
  disabledEnvVars: null,
  includeDefaultPackage: null,
};

/** Writes "{versionKey}.{build}" to the project and prepares it again. */
export async function replaceBuild(request: BuildUnavailableRequest, build: SideFxBuild): Promise<void> {
  if (request.mode === "readOnly") return;
  const version = `${request.details.versionKey}.${build.build}`;
  try {
    if (request.team) {
      const { orgSlug, teamSlug } = request.team;
      const teams = useTeamsStore.getState();
      await teams.updateTeamProject(orgSlug, teamSlug, request.projectId, { houdiniVersion: version });
      // A draft that pins a version of its own would hide the fix.
      const draft = teams.teamProjectDrafts[request.projectId];
      const data = draft?.data as UpdateTeamProjectRequest | undefined;
      if (draft && data?.houdiniVersion != null)
        await teams.saveTeamProjectDraft(request.projectId, draft.orgSlug, draft.teamSlug, {
          ...data,
          houdiniVersion: version,
        });
      await useProjectsStore.getState().prepareProject(request.projectId);
    } else {
      const updated = await useProjectsStore.getState().updateProject({
        ...kUnchanged,
        id: request.projectId,
        houdiniVersion: version,
      });
      await useProjectsStore.getState().prepareProject(updated.id);
    }
    await useHoudiniStore.getState().discoverInstallations(0);
    showToast("success", "Project prepared", { description: `Updated to Houdini ${version}` });
  } catch (error) {
    if (!reportNotPublishable(error, `Cannot update "${request.projectName}"`)) reportUiError("Preparation failed", error);
  }
}
