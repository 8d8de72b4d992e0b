// The Packages tab's three groups of cards (local dev folders, the scope's creator packages, its
// library), the package a detail page shows, and the version a project resolves the package to.
import type { CreatorPackage, DevPackage, OrgLibraryItem, UserLibraryItem } from "../../lib/bindings";
import type { CardBadge } from "./PackageCard";
import { packageSpecMatches, splitPackageSpec } from "../installed/installed-usage";

export const DEFAULT_PACKAGE_PATH = "brackenfold/brackenfold";

/** The part after the first "/" of a package path, or the whole name without one. */
export function packageKey(name: string): string {
  const slash = name.indexOf("/");
  return slash < 0 ? name : name.slice(slash + 1);
}

/** The package a detail page shows, whichever group its card came from. */
export type DetailPackage = {
  slug: string;
  name: string;
  description: string | null;
  thumbnailUrl: string | null;
  isCreator: boolean;
  creatorPackagePath: string | null;
  devPackage: DevPackage | null;
  badges: CardBadge[];
};

export type LibraryItem = UserLibraryItem | OrgLibraryItem;

export type PackageGroups = {
  devMap: Map<string, DevPackage>;
  local: DevPackage[];
  creator: CreatorPackage[];
  library: LibraryItem[];
};

function includesIgnoringCase(text: string, filter: string): boolean {
  return text.toLowerCase().includes(filter.toLowerCase());
}

export function groupPackages(
  allDevPackages: DevPackage[],
  creatorPackages: CreatorPackage[],
  libraryItems: LibraryItem[],
  filter: string,
): PackageGroups {
  const devMap = new Map<string, DevPackage>();
  for (const link of allDevPackages) {
    const key = packageKey(link.name);
    if (!devMap.has(key)) devMap.set(key, link);
  }
  const known = new Set<string>([
    ...creatorPackages.map((p) => packageKey(p.path)),
    ...libraryItems.map((i) => packageKey(i.path)),
  ]);
  const creatorPaths = new Set(creatorPackages.map((p) => p.path));
  return {
    devMap,
    local: allDevPackages.filter(
      (link) => !known.has(packageKey(link.name)) && includesIgnoringCase(link.name, filter),
    ),
    creator: creatorPackages.filter((p) => includesIgnoringCase(p.title, filter)),
    library: libraryItems.filter(
      (i) => !creatorPaths.has(i.path) && includesIgnoringCase(i.packageTitle, filter),
    ),
  };
}

/** The version a project uses: its pin, else the newest installed one. */
export function resolveProjectPackageVersion(
  specs: string[],
  slug: string,
  installedVersions: string[],
): { version: string | null; pinned: boolean } {
  const spec = specs.find((s) => packageSpecMatches(s, slug));
  if (spec) {
    const { version } = splitPackageSpec(spec);
    if (version) return { version, pinned: true };
  }
  return { version: installedVersions[0] ?? null, pinned: false };
}
