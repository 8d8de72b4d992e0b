// What the Projects view does with a card's launch buttons: the launch in each mode and the
// preparation, with their notifications, or the replacement-build dialog when the project's
// pinned build is gone.
import { commands, type ProfilerKind } from "../../../lib/bindings";
import { reportUiError } from "../../../lib/report";
import { useHoudiniStore } from "../../../stores/houdini";
import { useProjectsStore } from "../../../stores/projects";
import { showToast } from "../../../stores/toast";
import { buildUnavailableDetails, useBuildUnavailableStore } from "./build-unavailable";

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

export async function prepareProject(projectId: string): Promise<void> {
  try {
    await useProjectsStore.getState().prepareProject(projectId);
    await useHoudiniStore.getState().discoverInstallations(0);
    showToast("success", "Project prepared");
  } catch (error) {
    // A pinned build SideFX dropped is fixed by choosing another of its series.
    const details = buildUnavailableDetails(error);
    const project = useProjectsStore.getState().projects.find((p) => p.id === projectId);
    if (details && project) {
      useBuildUnavailableStore
        .getState()
        .show({ projectId, projectName: project.name, details, mode: "editable" });
      return;
    }
    reportUiError("Preparation failed", error);
  }
}
