// The Packages tab: local dev folders that are no known package, the scope's creator packages
// and its library, filtered by name; a card opens the package's detail page.
import { Package, Plus } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { Button } from "../../components/ui/button";
import { EmptyState } from "../../components/ui/empty-state";
import { Input } from "../../components/ui/input";
import { Skeleton } from "../../components/ui/skeleton";
import type { DevPackage } from "../../lib/bindings";
import { openUrl } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { websitePage } from "../../lib/site";
import { useAuthStore } from "../../stores/auth";
import { useCreatorStore } from "../../stores/creator";
import { scopeKey, useScopeStore } from "../../stores/scope";
import { DevScriptsMenu } from "./DevScriptsMenu";
import { PackageCard, type CardBadge } from "./PackageCard";
import { creatorBadges, kDevBadge, kLocalBadge, libraryBadges } from "./package-badges";
import { groupPackages, packageKey, type DetailPackage, type LibraryItem } from "./package-groups";
import { PackageDetailView } from "./PackageDetailView";

const kNoPackages: never[] = [];

// What a card opens; its dev link and "Dev" badge are looked up again while it is open.
type Selection = Omit<DetailPackage, "devPackage" | "badges"> & {
  kind: "local" | "creator" | "library";
  ownLink: DevPackage | null;
  baseBadges: CardBadge[];
};

export function PackagesView() {
  const scope = useScopeStore((s) => s.scope);
  const organizations = useScopeStore((s) => s.organizations);
  const libraryByOrg = useScopeStore((s) => s.libraryByOrg);
  const loadingLibraryFor = useScopeStore((s) => s.loadingLibraryFor);
  const profile = useAuthStore((s) => s.profile);
  const library = useAuthStore((s) => s.library);
  const libraryLoading = useAuthStore((s) => s.isLoadingLibrary);
  const packages = useCreatorStore((s) => s.packages);
  const packagesByOrg = useCreatorStore((s) => s.packagesByOrg);
  const allDevPackages = useCreatorStore((s) => s.allDevPackages);
  const creatorLoading = useCreatorStore((s) => s.isLoading);
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<Selection | null>(null);

  const orgSlug = scope.kind === "organization" ? scope.slug : null;
  const isCreator = profile?.isCreator === true;
  const isMember = orgSlug !== null && organizations.some((o) => o.slug === orgSlug);

  useEffect(() => {
    const creator = useCreatorStore.getState();
    void creator.fetchAllDevPackages();
    if (orgSlug === null) {
      if (isCreator) void creator.fetchPackages();
      return;
    }
    void useScopeStore.getState().fetchLibrary(orgSlug);
    if (isMember) void creator.fetchOrgPackages(orgSlug);
  }, [scopeKey(scope), orgSlug, isCreator, isMember]);

  const creatorPackages = orgSlug === null ? packages : (packagesByOrg[orgSlug] ?? kNoPackages);
  const libraryItems: LibraryItem[] = orgSlug === null ? library : (libraryByOrg[orgSlug] ?? kNoPackages);
  const groups = useMemo(
    () => groupPackages(allDevPackages, creatorPackages, libraryItems, filter),
    [allDevPackages, creatorPackages, libraryItems, filter],
  );
  const loading = orgSlug === null ? libraryLoading || creatorLoading : loadingLibraryFor === orgSlug;

  if (selected) {
    const link = selected.kind === "local" ? selected.ownLink : (groups.devMap.get(packageKey(selected.slug)) ?? null);
    const badges = selected.kind !== "local" && link ? [...selected.baseBadges, kDevBadge] : selected.baseBadges;
    return (
      <PackageDetailView
        pkg={{ ...selected, devPackage: link, badges }}
        onClose={() => setSelected(null)}
      />
    );
  }

  const openNewPackage = () => {
    const path = orgSlug === null ? "/dashboard/packages/new" : `/dashboard/orgs/${orgSlug}/packages/new`;
    openUrl(websitePage(path)).catch((error) =>
      reportUiError("Failed to open package creation page", error),
    );
  };
  const orgName = organizations.find((o) => o.slug === orgSlug)?.name;
  const empty = groups.local.length + groups.creator.length + groups.library.length === 0;

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-4">
      <div className="flex items-center gap-2">
        <Input
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          placeholder="Filter packages..."
          aria-label="Filter packages"
          className="max-w-sm"
        />
        <Button variant="outline" size="sm" onClick={openNewPackage}>
          <Plus aria-hidden="true" />
          New package
        </Button>
      </div>
      {loading && empty ? (
        <div className="flex flex-col gap-2">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-14 w-full" />
          ))}
        </div>
      ) : empty ? (
        <EmptyState
          icon={<Package className="size-7 text-muted-foreground" aria-hidden="true" />}
          title="No packages"
          description={
            filter
              ? "No packages match your filter."
              : orgSlug === null
                ? "Packages you purchase or publish will appear here."
                : `${orgName ?? "This organization"} has no packages.`
          }
        />
      ) : (
        <div className="flex flex-col gap-2">
          {groups.local.map((link) => (
            <DevScriptsMenu key={`${link.targetId}:${link.name}`} devPackagePath={link.path}>
              <PackageCard
                name={link.name}
                subtitle={link.path}
                badges={[kLocalBadge]}
                onClick={() =>
                  setSelected({
                    kind: "local",
                    slug: link.name,
                    name: link.name,
                    description: null,
                    thumbnailUrl: null,
                    isCreator: false,
                    creatorPackagePath: null,
                    ownLink: link,
                    baseBadges: [kLocalBadge],
                  })
                }
              />
            </DevScriptsMenu>
          ))}
          {groups.creator.map((pkg) => {
            const dev = groups.devMap.get(packageKey(pkg.path));
            const card = (
              <PackageCard
                key={pkg.path}
                name={pkg.title}
                subtitle={pkg.path}
                badges={creatorBadges(pkg.status, pkg.path, dev !== undefined)}
                thumbnailUrl={pkg.thumbnailUrl}
                onClick={() =>
                  setSelected({
                    kind: "creator",
                    slug: pkg.path,
                    name: pkg.title,
                    description: pkg.shortDescription ?? pkg.richDescription,
                    thumbnailUrl: pkg.thumbnailUrl,
                    isCreator: true,
                    creatorPackagePath: pkg.path,
                    ownLink: null,
                    baseBadges: creatorBadges(pkg.status, pkg.path, false),
                  })
                }
              />
            );
            return dev ? (
              <DevScriptsMenu key={pkg.path} devPackagePath={dev.path}>
                {card}
              </DevScriptsMenu>
            ) : (
              card
            );
          })}
          {groups.library.map((item) => {
            const dev = groups.devMap.get(packageKey(item.path));
            const card = (
              <PackageCard
                key={item.path}
                name={item.packageTitle}
                subtitle={item.path}
                badges={libraryBadges(item.licenseType, item.path, dev !== undefined)}
                thumbnailUrl={item.thumbnailUrl}
                onClick={() =>
                  setSelected({
                    kind: "library",
                    slug: item.path,
                    name: item.packageTitle,
                    description: null,
                    thumbnailUrl: item.thumbnailUrl,
                    isCreator: false,
                    creatorPackagePath: null,
                    ownLink: null,
                    baseBadges: libraryBadges(item.licenseType, item.path, false),
                  })
                }
              />
            );
            return dev ? (
              <DevScriptsMenu key={item.path} devPackagePath={dev.path}>
                {card}
              </DevScriptsMenu>
            ) : (
              card
            );
          })}
        </div>
      )}
    </div>
  );
}
