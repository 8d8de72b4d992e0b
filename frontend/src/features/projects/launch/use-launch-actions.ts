// What the Projects view does with a card's launch buttons: the launch in each mode and the
// preparation, with their notifications, or the replacement-build dialog when the project's
// pinned build is gone.
import { commands, type ProfilerKind, type TeamProject } from "../../../lib/bindings";
import { reportUiError } from "../../../lib/report";
import { useHoudiniStore } from "../../../stores/houdini";
import { useProjectsStore } from "../../../stores/projects";
import { showToast } from "../../../stores/toast";
import {
  buildUnavailableDetails,
  teamBuildAccess,
  useBuildUnavailableStore,
  type BuildUnavailableDetails,
  type BuildUnavailableRequest,
} from "./build-unavailable";

function logAction(logPath: string | null) {
  if (!logPath) return undefined;
  return {
    label: "View launch log",
    onClick: () => {
      commands.openPath(logPath).catch((error) => reportUiError("Failed to open log", error));
    },
  };
}

export async function launchProject(projectId: string, dev: boolean): Promise<void> {
  try {
    const result = await useProjectsStore.getState().launchProject(projectId, dev);
    showToast("success", dev ? "Houdini launched with dev packages" : "Houdini launched", {
      action: logAction(result.logPath),
    });
  } catch (error) {
    reportUiError("Launch failed", error);
  }
}

export async function profileProject(projectId: string, kind: Extract<ProfilerKind, "nsys" | "vtune">): Promise<void> {
  try {
    const result = await useProjectsStore
      .getState()
      .launchProject(projectId, true, { kind, program: null, extraArgs: [] });
    showToast("success", `Houdini launched under ${kind}`, {
      description: result.reportPath ? `Report: ${result.reportPath}` : undefined,
      action: logAction(result.logPath),
    });
  } catch (error) {
    reportUiError("Profile launch failed", error);
  }
}

// Prepares the project, rescans the installations and says so; a pinned build SideFX dropped
// opens the replacement dialog that `unavailable` describes, any other failure is reported.
async function prepareWithRecovery(
  projectId: string,
  unavailable: (details: BuildUnavailableDetails) => Promise<BuildUnavailableRequest | undefined>,
): Promise<void> {
  try {
    await useProjectsStore.getState().prepareProject(projectId);
    await useHoudiniStore.getState().discoverInstallations(0);
    showToast("success", "Project prepared");
  } catch (error) {
    const details = buildUnavailableDetails(error);
    const request = details ? await unavailable(details) : undefined;
    if (request) {
      useBuildUnavailableStore.getState().show(request);
      return;
    }
    reportUiError("Preparation failed", error);
  }
}

export function prepareProject(projectId: string): Promise<void> {
  return prepareWithRecovery(projectId, async (details) => {
    const project = useProjectsStore.getState().projects.find((p) => p.id === projectId);
    return project ? { projectId, projectName: project.name, details, mode: "editable" } : undefined;
  });
}

/**
 * A team project of the organization `orgSlug`: its team's editors pick the replacement build,
 * which is written to the team project; everyone else is told whom to ask. Who may edit is read
 * when the failure arrives, from that organization's teams, so a press made while they were
 * still loading (just after a switch of organization) is not taken for a read-only one.
 */
export function prepareTeamProject(orgSlug: string, project: TeamProject): Promise<void> {
  return prepareWithRecovery(project.id, async (details) => {
    const { mode, ownerLabel, teamSlug } = await teamBuildAccess(orgSlug, project);
    return {
      projectId: project.id,
      projectName: project.name,
      details,
      mode,
      ownerLabel,
      team: teamSlug ? { orgSlug, teamSlug } : undefined,
    };
  });
}
