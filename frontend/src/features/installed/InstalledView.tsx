// The "Installed" tab: what takes disk space on this machine (Houdini installations grouped by
// version, store packages grouped by name), which projects use each, and the clean-up of what
// none uses.
import { ChevronRight, HardDrive, Package } from "lucide-react";
import { type ReactNode, useEffect, useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { cn } from "../../components/ui/cn";
import { EmptyState } from "../../components/ui/empty-state";
import { Input } from "../../components/ui/input";
import { ScrollBody } from "../../components/ui/scroll-page";
import { Skeleton } from "../../components/ui/skeleton";
import type { HoudiniInstallation, ZelPackage } from "../../lib/bindings";
import { useHoudiniStore } from "../../stores/houdini";
import { useInstalledPackagesStore } from "../../stores/installed-packages";
import { useProjectsStore } from "../../stores/projects";
import { scopeOrgSlug, useScopeStore } from "../../stores/scope";
import { useTeamsStore } from "../../stores/teams";
import { CleanupDialog } from "./CleanupDialog";
import { InstallationActionsMenu } from "./InstallationActionsMenu";
import {
  cleanupCandidates,
  compareNatural,
  packageGroups,
  projectsUsingHoudiniVersion,
  projectsUsingPackage,
  type UsingProject,
} from "./installed-usage";
import { PackageActionsMenu } from "./PackageActionsMenu";
import { UsedByLine } from "./UsedByLine";

type Section = "houdini" | "packages";

function SectionHeader({
  title,
  count,
  open,
  onToggle,
  children,
}: {
  title: string;
  count: number;
  open: boolean;
  onToggle: () => void;
  children?: ReactNode;
}) {
  return (
    <div className="flex items-center justify-between">
      <button type="button" className="flex items-center gap-2 font-semibold" aria-expanded={open} onClick={onToggle}>
        <ChevronRight className={cn("size-4 transition-transform", open && "rotate-90")} aria-hidden="true" />
        {title}
        <Badge variant="secondary">{count}</Badge>
      </button>
      {open && children}
    </div>
  );
}

function SortSelect<T extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: [T, string][];
  onChange: (value: T) => void;
}) {
  return (
    <select
      aria-label={label}
      className="h-8 rounded-md border bg-background px-2 text-xs"
      value={value}
      onChange={(e) => onChange(e.target.value as T)}
    >
      {options.map(([v, text]) => (
        <option key={v} value={v}>
          {text}
        </option>
      ))}
    </select>
  );
}

function InstallationGroupRow({
  version,
  paths,
  users,
  unused,
  expanded,
  onToggle,
}: {
  version: string;
  paths: HoudiniInstallation[];
  users: UsingProject[];
  unused: boolean;
  expanded: boolean;
  onToggle: () => void;
}) {
  const several = paths.length > 1;
  const managed = paths.some((p) => p.managed);
  const allValid = paths.every((p) => p.isValid);
  return (
    <div className="group rounded-md border p-3" data-testid={`installation-${version}`}>
      <div className="flex items-start justify-between gap-2">
        <div className="flex min-w-0 items-start gap-2">
          {several ? (
            <button type="button" aria-label={`Show the paths of Houdini ${version}`} onClick={onToggle}>
              <ChevronRight className={cn("mt-0.5 size-4 transition-transform", expanded && "rotate-90")} aria-hidden="true" />
            </button>
          ) : (
            <HardDrive className="mt-0.5 size-4 text-muted-foreground" aria-hidden="true" />
          )}
          <div className="min-w-0 space-y-1">
            <div className="flex flex-wrap items-center gap-2">
              <span className="font-medium">Houdini {version}</span>
              {managed && <Badge variant="secondary">Managed</Badge>}
              {several && <Badge variant="outline">{paths.length} paths</Badge>}
              {unused && <Badge variant="outline" className="border-amber-500/40 bg-amber-500/15 text-amber-500">Unused</Badge>}
            </div>
            {!several && <p className="truncate font-mono text-xs text-muted-foreground">{paths[0].path}</p>}
            <UsedByLine projects={users} />
          </div>
        </div>
        {!several && (
          <div className="flex items-center gap-1">
            <InstallationActionsMenu installation={paths[0]} />
            <Badge variant="outline" className={allValid ? "border-green-500/40 text-green-500" : "border-red-500/40 text-red-500"}>
              {allValid ? "Valid" : "Invalid"}
            </Badge>
          </div>
        )}
      </div>
      {several && expanded && (
        <div className="mt-2 space-y-1 pl-6">
          {paths.map((p) => (
            <div key={p.path} className="group flex items-center justify-between gap-2">
              <span className="truncate font-mono text-xs">{p.path}</span>
              <div className="flex items-center gap-1">
                {p.managed && <Badge variant="secondary">Managed</Badge>}
                <InstallationActionsMenu installation={p} />
                <Badge variant="outline" className={p.isValid ? "border-green-500/40 text-green-500" : "border-red-500/40 text-red-500"}>
                  {p.isValid ? "Valid" : "Invalid"}
                </Badge>
              </div>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

function PackageGroupRow({
  name,
  versions,
  users,
  referencing,
  unused,
  expanded,
  onToggle,
}: {
  name: string;
  versions: ZelPackage[];
  users: UsingProject[];
  referencing: UsingProject[];
  unused: boolean;
  expanded: boolean;
  onToggle: () => void;
}) {
  const latest = versions[0];
  const local = latest.source === "local";
  return (
    <div className="group rounded-md border p-3" data-testid={`package-${name}`}>
      <div className="flex items-start justify-between gap-2">
        <div className="flex min-w-0 items-start gap-2">
          {versions.length > 1 ? (
            <button type="button" aria-label={`Show the versions of ${name}`} onClick={onToggle}>
              <ChevronRight
                className={cn("mt-0.5 size-4 transition-transform", expanded && "rotate-90", local && "text-amber-500")}
                aria-hidden="true"
              />
            </button>
          ) : (
            <Package className={cn("mt-0.5 size-4 text-muted-foreground", local && "text-amber-500")} aria-hidden="true" />
          )}
          <div className="min-w-0 space-y-1">
            <div className="flex flex-wrap items-center gap-2">
              <span className="font-medium">{name}</span>
              {unused && <Badge variant="outline" className="border-amber-500/40 bg-amber-500/15 text-amber-500">Unused</Badge>}
              {latest.author && <span className="text-xs text-muted-foreground">{latest.author}</span>}
            </div>
            {latest.description && <p className="text-xs text-muted-foreground">{latest.description}</p>}
            <UsedByLine projects={users} />
          </div>
        </div>
        <div className="flex items-center gap-2 text-xs">
          <PackageActionsMenu pkg={latest} referencing={referencing} />
          <span>v{latest.version}</span>
          {versions.length > 1 && <span className="text-muted-foreground">+{versions.length - 1}</span>}
          <span className={cn(local && "text-amber-500")}>{latest.source}</span>
        </div>
      </div>
      {versions.length > 1 && expanded && (
        <div className="mt-2 space-y-1 pl-6">
          {versions.map((v) => (
            <div key={v.version} className="group flex items-center justify-between gap-2 text-xs">
              <span>
                v{v.version}
                {v.houdiniCompat && <span className="ml-2 text-muted-foreground">Houdini {v.houdiniCompat}</span>}
              </span>
              <div className="flex items-center gap-2">
                <PackageActionsMenu pkg={v} referencing={referencing} />
                <span className={cn(v.source === "local" && "text-amber-500")}>{v.source}</span>
              </div>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

export function InstalledView() {
  const { installations, isLoading } = useHoudiniStore(
    useShallow((s) => ({ installations: s.installations, isLoading: s.isLoading })),
  );
  const { packages, isLoading: packagesLoading } = useInstalledPackagesStore(
    useShallow((s) => ({ packages: s.packages, isLoading: s.isLoading })),
  );
  const projects = useProjectsStore((s) => s.projects);
  const { teamProjects, allTeamProjects } = useTeamsStore(
    useShallow((s) => ({ teamProjects: s.teamProjects, allTeamProjects: s.allTeamProjects })),
  );
  const { scope, organizationCount } = useScopeStore(
    useShallow((s) => ({ scope: s.scope, organizationCount: s.organizations.length })),
  );
  const [filter, setFilter] = useState("");
  const [collapsed, setCollapsed] = useState<Set<Section>>(new Set());
  const [expanded, setExpanded] = useState<Set<string>>(new Set());
  const [installSort, setInstallSort] = useState<"version" | "usage">("version");
  const [packageSort, setPackageSort] = useState<"name" | "version" | "usage">("name");
  const [cleanupOpen, setCleanupOpen] = useState(false);
  const [usageLoaded, setUsageLoaded] = useState(false);

  useEffect(() => {
    const load = () => {
      void useHoudiniStore.getState().discoverInstallations();
      void useInstalledPackagesStore.getState().fetchPackages();
    };
    load();
    const onVisible = () => document.visibilityState === "visible" && load();
    document.addEventListener("visibilitychange", onVisible);
    return () => document.removeEventListener("visibilitychange", onVisible);
  }, []);

  // Every project's usage must be known before anything is offered for removal.
  useEffect(() => {
    let live = true;
    setUsageLoaded(false);
    void Promise.all([useProjectsStore.getState().fetchProjects(), useTeamsStore.getState().fetchAllTeamProjects()]).then(
      () => {
        if (!live) return;
        const teams = useTeamsStore.getState();
        const personal = useProjectsStore.getState();
        setUsageLoaded(teams.error === null && personal.error === null);
      },
    );
    return () => {
      live = false;
    };
  }, [organizationCount]);

  const orgSlug = scopeOrgSlug(scope);
  const displaySet: UsingProject[] = useMemo(() => {
    const personal = projects.filter((p) => (orgSlug ? p.organizationSlug === orgSlug : !p.organizationSlug));
    return orgSlug ? [...personal, ...teamProjects] : personal;
  }, [projects, teamProjects, orgSlug]);
  const wholeSet: UsingProject[] = useMemo(() => [...projects, ...allTeamProjects], [projects, allTeamProjects]);
  const referencing: UsingProject[] = useMemo(
    () => [...projects, ...(orgSlug ? teamProjects : [])],
    [projects, teamProjects, orgSlug],
  );

  const candidates = useMemo(
    () => (usageLoaded ? cleanupCandidates(installations, packages, wholeSet) : { installations: [], packages: [] }),
    [usageLoaded, installations, packages, wholeSet],
  );
  const hasCandidates = candidates.installations.length + candidates.packages.length > 0;

  const needle = filter.trim().toLowerCase();
  const installGroups = useMemo(() => {
    const groups = new Map<string, HoudiniInstallation[]>();
    for (const i of installations) {
      if (needle && !i.version.toLowerCase().includes(needle)) continue;
      groups.set(i.version, [...(groups.get(i.version) ?? []), i]);
    }
    const list = [...groups.entries()].map(([version, paths]) => ({
      version,
      paths,
      users: projectsUsingHoudiniVersion(version, displaySet),
      unused: projectsUsingHoudiniVersion(version, wholeSet).length === 0,
    }));
    if (installSort === "usage") list.sort((a, b) => b.users.length - a.users.length);
    else list.sort((a, b) => compareNatural(b.version, a.version));
    return list;
  }, [installations, needle, displaySet, wholeSet, installSort]);

  const pkgGroups = useMemo(() => {
    const matching = packages.filter(
      (p) =>
        !needle ||
        p.name.toLowerCase().includes(needle) ||
        (p.description ?? "").toLowerCase().includes(needle) ||
        (p.author ?? "").toLowerCase().includes(needle),
    );
    const list = [...packageGroups(matching).entries()].map(([name, versions]) => ({
      name,
      versions,
      users: projectsUsingPackage(name, displaySet),
      unused: projectsUsingPackage(name, wholeSet).length === 0,
    }));
    if (packageSort === "usage") list.sort((a, b) => b.users.length - a.users.length);
    else if (packageSort === "version") list.sort((a, b) => compareNatural(b.versions[0].version, a.versions[0].version));
    else list.sort((a, b) => a.name.localeCompare(b.name));
    return list;
  }, [packages, needle, displaySet, wholeSet, packageSort]);

  const toggle = (set: Set<string>, key: string) => {
    const next = new Set(set);
    if (!next.delete(key)) next.add(key);
    return next;
  };
  const sectionOpen = (s: Section) => !collapsed.has(s);
  const toggleSection = (s: Section) => setCollapsed((c) => toggle(c as Set<string>, s) as Set<Section>);

  return (
    <ScrollBody>
      <div className="mx-auto w-full max-w-5xl space-y-6 p-6">
        <div className="flex items-center gap-2">
          <Input
            placeholder="Filter installations and packages..."
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
            className="max-w-md"
          />
          {hasCandidates && (
            <Button variant="outline" className="border-destructive text-destructive" onClick={() => setCleanupOpen(true)}>
              Clean up
            </Button>
          )}
        </div>

        <section className="space-y-3">
          <SectionHeader
            title="Houdini Installations"
            count={installations.length}
            open={sectionOpen("houdini")}
            onToggle={() => toggleSection("houdini")}
          >
            <SortSelect
              label="Sort installations"
              value={installSort}
              options={[
                ["version", "Sort by version"],
                ["usage", "Sort by usage"],
              ]}
              onChange={setInstallSort}
            />
          </SectionHeader>
          {sectionOpen("houdini") &&
            (isLoading && installations.length === 0 ? (
              <div className="space-y-2">
                <Skeleton className="h-14" />
                <Skeleton className="h-14" />
                <Skeleton className="h-14" />
              </div>
            ) : installGroups.length > 0 ? (
              <div className="space-y-2">
                {installGroups.map((g) => (
                  <InstallationGroupRow
                    key={g.version}
                    {...g}
                    expanded={expanded.has(`install-${g.version}`)}
                    onToggle={() => setExpanded((e) => toggle(e, `install-${g.version}`))}
                  />
                ))}
              </div>
            ) : installations.length > 0 ? (
              <p className="text-sm text-muted-foreground">No matching installations</p>
            ) : (
              <EmptyState
                icon={<HardDrive className="size-7 text-muted-foreground" aria-hidden="true" />}
                title="No Houdini installations found"
                description="Install a Houdini version from Settings, or launch a project to auto-install."
              />
            ))}
        </section>

        <section className="space-y-3">
          <SectionHeader
            title="ZEL Packages"
            count={packages.length}
            open={sectionOpen("packages")}
            onToggle={() => toggleSection("packages")}
          >
            <SortSelect
              label="Sort packages"
              value={packageSort}
              options={[
                ["name", "Sort by name"],
                ["version", "Sort by version"],
                ["usage", "Sort by usage"],
              ]}
              onChange={setPackageSort}
            />
          </SectionHeader>
          {sectionOpen("packages") &&
            (packagesLoading && packages.length === 0 ? (
              <div className="space-y-2">
                <Skeleton className="h-14" />
                <Skeleton className="h-14" />
                <Skeleton className="h-14" />
              </div>
            ) : pkgGroups.length > 0 ? (
              <div className="space-y-2">
                {pkgGroups.map((g) => (
                  <PackageGroupRow
                    key={g.name}
                    {...g}
                    referencing={referencing}
                    expanded={expanded.has(`pkg-${g.name}`)}
                    onToggle={() => setExpanded((e) => toggle(e, `pkg-${g.name}`))}
                  />
                ))}
              </div>
            ) : packages.length > 0 ? (
              <p className="text-sm text-muted-foreground">No matching packages</p>
            ) : (
              <EmptyState
                icon={<Package className="size-7 text-muted-foreground" aria-hidden="true" />}
                title="No ZEL packages installed"
                description="Packages are installed when you launch a project with package dependencies."
              />
            ))}
        </section>

        <CleanupDialog open={cleanupOpen} onOpenChange={setCleanupOpen} candidates={candidates} />
      </div>
    </ScrollBody>
  );
}
