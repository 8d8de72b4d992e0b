// What the Projects view does with a card's launch buttons: the launch in each mode and the
// preparation, with their notifications, or the replacement-build dialog when the project's
// pinned build is gone.
import {
  commands,
  events,
  type LaunchResult,
  type ProfilerKind,
  type ProjectPackagesMissingEvent,
  type TeamProject,
} from "../../../lib/bindings";
import { reportUiError } from "../../../stores/report";
import { useHoudiniStore } from "../../../stores/houdini";
import { useProjectsStore } from "../../../stores/projects";
import { launchAlreadyEndedBadly } from "../../../stores/sessions";
import { showToast } from "../../../stores/toast";
import {
  buildUnavailableDetails,
  teamBuildAccess,
  useBuildUnavailableStore,
  type BuildUnavailableDetails,
  type BuildUnavailableRequest,
} from "./build-unavailable";
import { keptInstalledNotice } from "./kept-installed";
import { packagesMissingNotice } from "./packages-missing";

function logAction(logPath: string | null) {
  if (!logPath) return undefined;
  return {
    label: "View launch log",
    onClick: () => {
      commands.openPath(logPath).catch((error) => reportUiError("Failed to open log", error));
    },
  };
}

type LaunchOutcome = { result: LaunchResult; missing: ProjectPackagesMissingEvent | null; since: number };

// Runs a launch and keeps what the native side reported on the way: the packages it left out.
async function watchedLaunch(projectId: string, launch: () => Promise<LaunchResult>): Promise<LaunchOutcome> {
  const since = Date.now();
  let missing: ProjectPackagesMissingEvent | null = null;
  // Only the wording of the outcome depends on it: a launch goes ahead without the watch.
  const stop = await events.projectPackagesMissingEvent
    .listen((event) => {
      if (event.payload?.projectId === projectId) missing = event.payload;
    })
    .catch(() => null);
  try {
    return { result: await launch(), missing, since };
  } finally {
    void stop?.();
  }
}

/**
 * The launch's own notification. A Houdini that ended before the launch answered has been
 * announced already, and its crash notice must not be replaced by news of a launch; a launch
 * that left packages out, or kept their installed versions because the registry could not be
 * reached, warns instead of reporting plain success.
 */
function announceLaunch(projectId: string, outcome: LaunchOutcome, success: string, description?: string) {
  const { result, missing, since } = outcome;
  if (launchAlreadyEndedBadly(projectId, result.processId, since)) return;
  const action = logAction(result.logPath);
  const warning = packagesMissingNotice(missing) ?? keptInstalledNotice(result);
  if (warning) {
    showToast(warning.type, warning.message, { description: warning.description, action });
    return;
  }
  showToast("success", success, { description, action });
}

export async function launchProject(projectId: string, dev: boolean): Promise<void> {
  try {
    const outcome = await watchedLaunch(projectId, () => useProjectsStore.getState().launchProject(projectId, dev));
    announceLaunch(projectId, outcome, dev ? "Houdini launched with dev packages" : "Houdini launched");
  } catch (error) {
    reportUiError("Launch failed", error);
  }
}

export async function profileProject(projectId: string, kind: Extract<ProfilerKind, "nsys" | "vtune">): Promise<void> {
  try {
    const outcome = await watchedLaunch(projectId, () =>
      useProjectsStore.getState().launchProject(projectId, true, { kind, program: null, extraArgs: [] }),
    );
    const reportPath = outcome.result.reportPath;
    announceLaunch(projectId, outcome, `Houdini launched under ${kind}`, reportPath ? `Report: ${reportPath}` : undefined);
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
