// A project card's launch buttons and its progress line, from the stores. Personal and team
// projects share them; each brings its own preparation, since a team project's recovery from a
// retired build goes through its team.
import { useCreatorStore } from "../../../stores/creator";
import { useEditionsStore } from "../../../stores/editions";
import { useHoudiniStore } from "../../../stores/houdini";
import { useProjectsStore } from "../../../stores/projects";
import { isProjectReady } from "../project-list";
import { LaunchButtons } from "./LaunchButtons";
import { launchProject, profileProject } from "./use-launch-actions";

/** What the launch buttons need of a project, as the native side will launch it. */
export type LaunchableProject = {
  id: string;
  houdiniPath?: string | null;
  houdiniVersion?: string | null;
  packageIds?: string[] | null;
};

export function useDevPackageNames(projectId: string): string[] {
  const all = useCreatorStore((s) => s.allDevPackages);
  return all.filter((d) => d.targetId === projectId).map((d) => d.name);
}

/** How many of the project's packages are linked to a local dev folder. */
export function devOverrideCount(packageIds: string[], devNames: string[]): number {
  return packageIds.filter((id) => {
    const at = id.lastIndexOf("@");
    return devNames.includes(at > 0 && at < id.length - 1 ? id.slice(0, at) : id);
  }).length;
}

/** The card's second line while this project prepares or launches; none otherwise. */
export function useLaunchProgressLine(projectId: string): string | undefined {
  const preparation = useProjectsStore((s) => s.activePreparation);
  const launch = useProjectsStore((s) => s.activeLaunch);
  if (preparation?.projectId === projectId) {
    const percent =
      preparation.phase === "downloading" && preparation.progress !== undefined
        ? ` (${Math.round(preparation.progress)}%)`
        : "";
    return `${preparation.message}${percent}`;
  }
  if (launch?.projectId === projectId) return launch.message;
  return undefined;
}

/**
 * Whether the project's Houdini is on this machine (or given by path), by the installations
 * found; until this run's first scan has settled, by those an earlier scan found, and null when
 * there is none to go by.
 */
export function useIsProjectReady(project: LaunchableProject): boolean | null {
  const installations = useHoudiniStore((s) => s.installations);
  const lastScan = useHoudiniStore((s) => s.lastScan);
  const settled = useHoudiniStore((s) => s.installationsScannedAt !== null || s.failedScans > 0);
  if (settled) return isProjectReady(project, installations);
  if (lastScan) return isProjectReady(project, lastScan);
  return project.houdiniPath ? true : null;
}

export function ProjectLaunchControls({
  project,
  debugBuild,
  onPrepare,
}: {
  project: LaunchableProject;
  debugBuild: boolean;
  onPrepare: () => void;
}) {
  const isReady = useIsProjectReady(project);
  const preparation = useProjectsStore((s) => s.activePreparation);
  const launch = useProjectsStore((s) => s.activeLaunch);
  const edition = useEditionsStore((s) => s.editions[project.id]);
  const devNames = useDevPackageNames(project.id);
  const devCount = devOverrideCount(project.packageIds ?? [], devNames);
  return (
    <LaunchButtons
      isReady={isReady}
      isPreparing={preparation?.projectId === project.id}
      isLaunching={launch !== null}
      launchMode={launch?.projectId === project.id ? launch.mode : null}
      hasDevOverrides={devCount > 0}
      devCount={devCount}
      debugBuild={debugBuild}
      version={project.houdiniVersion ?? null}
      edition={edition ?? "auto"}
      onSetEdition={(value) => void useEditionsStore.getState().setEdition(project.id, value)}
      onLaunch={() => void launchProject(project.id, false)}
      onLaunchDev={() => void launchProject(project.id, true)}
      onLaunchProfile={(kind) => void profileProject(project.id, kind)}
      onPrepare={onPrepare}
    />
  );
}
