// The team projects of the last successful sync, shown as the list while the service cannot
// be reached.
import type { SharedProjectCache, TeamProject } from "../../../lib/bindings";

export function cachedTeamProjects(cached: SharedProjectCache[], orgSlug: string): TeamProject[] {
  return cached
    .filter((c) => c.organizationSlug === orgSlug)
    .map((c) => ({
      id: c.id,
      name: c.name,
      description: c.description,
      teamName: c.teamName,
      teamSlug: c.teamSlug,
      organizationSlug: c.organizationSlug,
      organizationName: null,
      houdiniVersion: c.houdiniVersion,
      platform: c.platform,
      houdiniPath: c.houdiniPath,
      scenePath: c.scenePath,
      hipPath: c.hipPath,
      envVars: c.envVars,
      envVarMethods: c.envVarMethods,
      packageIds: c.packageIds,
      disabledPackageIds: c.disabledPackageIds,
      disabledEnvVars: c.disabledEnvVars,
      bannerUrl: c.bannerUrl,
      splashUrl: c.splashUrl,
      includeDefaultPackage: c.includeDefaultPackage,
      version: c.version,
      sortOrder: c.sortOrder,
      createdAt: null,
      updatedAt: c.updatedAt,
    }));
}
