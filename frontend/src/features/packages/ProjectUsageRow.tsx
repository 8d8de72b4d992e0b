// One project that uses the open package: the version it resolves to or its dev folder, with the
// buttons to link a local dev folder in place of the registry version, to unlink it, and to open
// the folders.
import { FolderOpen, Link2, Unlink } from "lucide-react";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { cn } from "../../components/ui/cn";
import { Spinner } from "../../components/ui/spinner";
import { Tooltip } from "../../components/ui/tooltip";
import { commands, type Project, type TeamProject } from "../../lib/bindings";
import { invokePlugin, revealItemInDir } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { useCreatorStore, useDevPackagesFor } from "../../stores/creator";
import { useScopeStore } from "../../stores/scope";
import { showToast } from "../../stores/toast";
import { resolveProjectPackageVersion, type DetailPackage } from "./package-groups";

export type UsingProject = { kind: "personal"; project: Project } | { kind: "team"; project: TeamProject };

function scopeLabel(using: UsingProject, orgName: (slug: string | null | undefined) => string | undefined) {
  if (using.kind === "personal") return orgName(using.project.organizationSlug) ?? "Personal";
  const org = using.project.organizationName ?? orgName(using.project.organizationSlug);
  const parts = [org, using.project.teamName].filter((p): p is string => !!p);
  return parts.length > 0 ? parts.join(" · ") : "Team";
}

export function ProjectUsageRow({
  pkg,
  project: using,
  installedVersions,
  linking,
  setLinking,
}: {
  pkg: DetailPackage;
  project: UsingProject;
  installedVersions: string[];
  linking: boolean;
  setLinking: (value: boolean) => void;
}) {
  const organizations = useScopeStore((s) => s.organizations);
  const links = useDevPackagesFor(using.project.id);
  const project = using.project;
  const link = links.find((l) => l.name === pkg.slug) ?? null;
  const { version, pinned } = resolveProjectPackageVersion(project.packageIds ?? [], pkg.slug, installedVersions);
  const installed = version !== null && installedVersions.includes(version);
  const orgName = (slug: string | null | undefined) => organizations.find((o) => o.slug === slug)?.name;

  const linkFolder = async () => {
    const folder = await invokePlugin<string | null>("plugin:dialog|open", {
      options: { directory: true, multiple: false },
    }).catch((error) => {
      reportUiError("Failed to link dev package", error);
      return null;
    });
    if (!folder) return;
    setLinking(true);
    try {
      const creator = useCreatorStore.getState();
      const info = await creator.validateLocalPackage(folder);
      if (!info) return;
      if (!info.hasManifest) {
        const created = await creator.initPackage({
          path: folder,
          packagePath: pkg.slug,
          name: pkg.name,
          description: pkg.description,
          version: "0.1.0",
        });
        if (!created) return;
        await creator.addDevPackage(project.id, pkg.slug, folder);
        showToast("success", `Initialized and linked dev override for "${pkg.slug}" to ${project.name}`);
        return;
      }
      if (info.identifier !== pkg.slug) {
        reportUiError("Wrong package", undefined, {
          description: `The selected folder is "${info.identifier || info.name}", expected "${pkg.slug}".`,
        });
        return;
      }
      await creator.addDevPackage(project.id, pkg.slug, folder);
      showToast("success", `Linked dev override for "${pkg.slug}" to ${project.name}`);
    } catch (error) {
      reportUiError("Failed to link dev package", error);
    } finally {
      setLinking(false);
    }
  };

  const unlink = async () => {
    try {
      await useCreatorStore.getState().removeDevPackage(project.id, pkg.slug);
      showToast("success", `Unlinked dev override for "${pkg.slug}" from ${project.name}`);
    } catch (error) {
      reportUiError("Failed to unlink dev package", error);
    }
  };

  return (
    <div
      data-usage-row={project.name}
      className={cn(
        "flex items-center gap-3 rounded-md border px-3 py-2",
        link && "border-amber-500/40 bg-amber-500/5",
      )}
    >
      <div className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm font-medium">{project.name}</span>
        {link ? (
          <code className="truncate text-xs text-amber-500">{link.path}</code>
        ) : (
          <span className="truncate text-xs text-muted-foreground">
            {scopeLabel(using, orgName)}
          </span>
        )}
      </div>
      {link ? (
        <>
          <Badge variant="outline" className="border-amber-500/50 text-amber-500">
            dev
          </Badge>
          <Tooltip content={`Open dev folder: ${link.path}`}>
            <Button
              variant="ghost"
              size="icon"
              aria-label="Open dev folder"
              onClick={() =>
                void revealItemInDir(link.path).catch((error) => reportUiError("Failed to open folder", error))
              }
            >
              <FolderOpen aria-hidden="true" />
            </Button>
          </Tooltip>
          <Tooltip content="Unlink dev override (project will use the registry version)">
            <Button variant="ghost" size="icon" aria-label="Unlink dev override" onClick={() => void unlink()}>
              <Unlink aria-hidden="true" />
            </Button>
          </Tooltip>
        </>
      ) : (
        <>
          {version !== null ? (
            <Tooltip
              content={
                pinned ? `Pinned to v${version}` : `Not pinned — currently resolves to the installed v${version}`
              }
            >
              <span className="text-xs text-muted-foreground">
                {pinned ? "" : "latest → "}v{version}
              </span>
            </Tooltip>
          ) : (
            <Tooltip content="Not pinned, and no version installed yet — launch the project to install it">
              <span className="text-xs italic text-muted-foreground">not installed</span>
            </Tooltip>
          )}
          <Tooltip content="Link a local dev folder for this project">
            <Button
              variant="ghost"
              size="icon"
              aria-label="Link dev folder"
              disabled={linking}
              onClick={() => void linkFolder()}
            >
              {linking ? <Spinner size="sm" /> : <Link2 aria-hidden="true" />}
            </Button>
          </Tooltip>
          <Tooltip
            content={installed ? "Open package folder" : "Not installed yet — launch the project to install it"}
          >
            <span>
              <Button
                variant="ghost"
                size="icon"
                aria-label="Open package folder"
                disabled={!installed}
                onClick={() =>
                  version !== null &&
                  void commands
                    .zelOpenPackageInstallDir(pkg.slug, version)
                    .catch((error) => reportUiError("Failed to open package folder", error))
                }
              >
                <FolderOpen aria-hidden="true" />
              </Button>
            </span>
          </Tooltip>
        </>
      )}
    </div>
  );
}
