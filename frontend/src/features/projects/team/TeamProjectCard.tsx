// A team project's card: the project card with the launch buttons and progress line of a
// personal one, prepared in its organization so that a retired build is replaced through its team.
import type { ComponentProps } from "react";
import type { TeamProject, UpdateTeamProjectRequest } from "../../../lib/bindings";
import { ProjectCard } from "../ProjectCard";
import {
  devOverrideCount,
  ProjectLaunchControls,
  useDevPackageNames,
  useIsProjectReady,
  useLaunchProgressLine,
} from "../launch/ProjectLaunchControls";
import { prepareTeamProject } from "../launch/use-launch-actions";
import { teamLaunchTarget } from "./team-launch";

type CardProps = Omit<ComponentProps<typeof ProjectCard>, "project" | "progress" | "actions" | "debugBuild">;

export function TeamProjectCard({
  project,
  orgSlug,
  draft,
  debugBuild,
  onToggleDebugBuild,
  ...card
}: CardProps & {
  project: TeamProject;
  orgSlug: string;
  /** The user's unpublished draft, whether or not the card shows it. */
  draft: UpdateTeamProjectRequest | undefined;
  debugBuild: boolean;
  onToggleDebugBuild: () => void;
}) {
  const target = teamLaunchTarget(project, draft);
  const progress = useLaunchProgressLine(project.id);
  const hasDevOverrides = devOverrideCount(target.packageIds ?? [], useDevPackageNames(project.id)) > 0;
  // Scripts run in the project's Houdini environment, so they are offered once it is ready.
  const ready = useIsProjectReady(target);
  return (
    <ProjectCard
      {...card}
      extraMenuItems={ready === true ? card.extraMenuItems : undefined}
      project={project}
      progress={progress}
      debugBuild={hasDevOverrides ? { checked: debugBuild, onToggle: onToggleDebugBuild } : undefined}
      actions={
        <ProjectLaunchControls
          project={target}
          debugBuild={debugBuild}
          onPrepare={() => void prepareTeamProject(orgSlug, project)}
        />
      }
    />
  );
}
