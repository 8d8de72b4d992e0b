// A team project as a launch or a preparation takes it: the native side lays the user's
// unpublished draft over the published project, so the card judges readiness and dev packages by
// the same values.
import type { TeamProject, UpdateTeamProjectRequest } from "../../../lib/bindings";
import type { LaunchableProject } from "../launch/ProjectLaunchControls";

export function teamLaunchTarget(project: TeamProject, draft: UpdateTeamProjectRequest | undefined): LaunchableProject {
  return {
    id: project.id,
    houdiniPath: project.houdiniPath,
    houdiniVersion: draft?.houdiniVersion ?? project.houdiniVersion,
    packageIds: draft?.packageIds ?? project.packageIds,
  };
}
