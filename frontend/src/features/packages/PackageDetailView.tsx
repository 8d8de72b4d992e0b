// A package's page: where it is installed, which projects use it (each with its dev folder), and
// the creator's versions and release.
import { ArrowLeft, FolderOpen } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Tooltip } from "../../components/ui/tooltip";
import { commands, type DevPackage } from "../../lib/bindings";
import { reportUiError } from "../../stores/report";
import { useCreatorStore } from "../../stores/creator";
import { useInstalledPackagesStore } from "../../stores/installed-packages";
import { useProjectsStore } from "../../stores/projects";
import { useTeamsStore } from "../../stores/teams";
import { CreatorSection } from "../creator/CreatorSection";
import { PackageBadges, PackageThumbnail } from "./PackageCard";
import { compareNatural, packageSpecMatches } from "../installed/installed-usage";
import type { DetailPackage } from "./package-groups";
import { ProjectUsageRow } from "./ProjectUsageRow";

export function PackageDetailView({ pkg, onClose }: { pkg: DetailPackage; onClose: () => void }) {
  const projects = useProjectsStore((s) => s.projects);
  const teamProjects = useTeamsStore((s) => s.allTeamProjects);
  const installed = useInstalledPackagesStore((s) => s.packages);
  const [linking, setLinking] = useState(false);

  useEffect(() => {
    void useTeamsStore.getState().fetchAllTeamProjects();
    void useInstalledPackagesStore.getState().fetchPackages();
  }, []);

  // Escape closes the page, unless a dialog holds the focus.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (document.querySelector("[role='dialog'], [role='alertdialog']")) return;
      onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const uses = (specs: string[] | null | undefined) =>
    (specs ?? []).some((spec) => packageSpecMatches(spec, pkg.slug));
  const personalUsage = useMemo(() => projects.filter((p) => uses(p.packageIds)), [projects, pkg.slug]);
  const teamUsage = useMemo(() => teamProjects.filter((p) => uses(p.packageIds)), [teamProjects, pkg.slug]);
  const usageIds = [...personalUsage, ...teamUsage].map((p) => p.id).join(",");
  useEffect(() => {
    for (const id of usageIds ? usageIds.split(",") : [])
      void useCreatorStore.getState().fetchDevPackagesForTarget(id);
  }, [usageIds]);

  const installedVersions = useMemo(
    () =>
      installed
        .filter((p) => packageSpecMatches(p.name, pkg.slug))
        .map((p) => p.version)
        .sort(compareNatural)
        .reverse(),
    [installed, pkg.slug],
  );
  const openInstallFolder = (version: string) =>
    commands
      .zelOpenPackageInstallDir(pkg.slug, version)
      .catch((error) => reportUiError("Failed to open package folder", error));

  return (
    <div className="flex min-h-0 flex-1 flex-col overflow-hidden">
      <div className="flex items-center gap-3 border-b px-4 py-2">
        <Tooltip content="Back to packages">
          <Button variant="ghost" size="icon" aria-label="Back to packages" onClick={onClose}>
            <ArrowLeft aria-hidden="true" />
          </Button>
        </Tooltip>
        <PackageThumbnail url={pkg.thumbnailUrl} size={24} />
        <h2 className="truncate text-base font-semibold">{pkg.name}</h2>
        <div className="flex items-center gap-1">
          <PackageBadges badges={pkg.badges} />
        </div>
      </div>
      <div className="flex min-h-0 flex-1 flex-col gap-6 overflow-y-auto p-4">
        <div className="flex flex-col gap-1">
          <code className="text-xs text-muted-foreground">{pkg.slug}</code>
          {pkg.description && <p className="text-sm">{pkg.description}</p>}
        </div>
        {installedVersions.length > 0 && (
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">Installed</h3>
            {installedVersions.map((version, index) => (
              <div key={version} className="flex items-center gap-2 rounded-md border px-3 py-2 text-sm">
                <span>v{version}</span>
                {index === 0 && installedVersions.length > 1 && <Badge variant="secondary">newest</Badge>}
                <Button
                  variant="ghost"
                  size="sm"
                  className="ml-auto"
                  onClick={() => void openInstallFolder(version)}
                >
                  <FolderOpen aria-hidden="true" />
                  Open package folder
                </Button>
              </div>
            ))}
          </section>
        )}
        {personalUsage.length + teamUsage.length > 0 && (
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">Used in Projects</h3>
            {personalUsage.map((project) => (
              <ProjectUsageRow
                key={project.id}
                pkg={pkg}
                project={{ kind: "personal", project }}
                installedVersions={installedVersions}
                linking={linking}
                setLinking={setLinking}
              />
            ))}
            {teamUsage.map((project) => (
              <ProjectUsageRow
                key={project.id}
                pkg={pkg}
                project={{ kind: "team", project }}
                installedVersions={installedVersions}
                linking={linking}
                setLinking={setLinking}
              />
            ))}
          </section>
        )}
        <CreatorSection creatorPackagePath={pkg.creatorPackagePath} devPackage={pkg.devPackage} />
      </div>
    </div>
  );
}
