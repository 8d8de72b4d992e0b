// "Refresh all" of the status bar: every list the shell shows, and an update check.
import { useCallback } from "react";
import { useAuthStore } from "../../stores/auth";
import { useCreatorStore } from "../../stores/creator";
import { useEditionsStore } from "../../stores/editions";
import { useHoudiniStore } from "../../stores/houdini";
import { useInstalledPackagesStore } from "../../stores/installed-packages";
import { useNavigationStore } from "../../stores/navigation";
import { useProjectsStore } from "../../stores/projects";
import { useScopeStore } from "../../stores/scope";
import { useSyncStore } from "../../stores/sync";
import { useTeamsStore } from "../../stores/teams";
import { useUpdateStore } from "../../stores/update";

export async function refreshAll(): Promise<void> {
  useNavigationStore.getState().signalGlobalRefresh();
  const scope = useScopeStore.getState().scope;
  const slug = scope.kind === "organization" ? scope.slug : undefined;
  const work: Array<Promise<unknown>> = [
    useUpdateStore.getState().checkForUpdate(),
    useScopeStore.getState().fetchOrganizations(),
    useProjectsStore.getState().fetchProjects(),
    useEditionsStore.getState().fetchEditions(),
    useTeamsStore.getState().fetchAllTeamProjects(),
    useCreatorStore.getState().fetchAllDevPackages(),
    useInstalledPackagesStore.getState().fetchPackages(),
    useHoudiniStore.getState().refreshVersions(slug),
  ];
  if (slug !== undefined) {
    work.push(
      useSyncStore.getState().syncSharedProjects(slug),
      useTeamsStore.getState().fetchTeams(slug),
      useTeamsStore.getState().fetchTeamProjects(slug),
      useScopeStore.getState().fetchLibrary(slug, true),
      useCreatorStore.getState().fetchOrgPackages(slug),
    );
  } else {
    work.push(useAuthStore.getState().fetchLibrary());
    if (useAuthStore.getState().profile?.isCreator) work.push(useCreatorStore.getState().fetchPackages());
  }
  // Call each at once; one failing never stops the others.
  await Promise.allSettled(work);
}

export function useGlobalRefresh(): () => Promise<void> {
  return useCallback(() => refreshAll(), []);
}
