// The creator's packages (personal and per organization) and the dev-package links.
import { create } from "zustand";
import { commands, type CreatorPackage, type DevPackage } from "../lib/bindings";
import { fetchIntoMap, runAction } from "./actions";

type CreatorState = {
  packages: CreatorPackage[];
  packagesByOrg: Record<string, CreatorPackage[]>;
  devPackagesByTargetId: Record<string, DevPackage[]>;
  allDevPackages: DevPackage[];
  isLoading: boolean;
  error: string | null;
  fetchPackages: () => Promise<void>;
  fetchOrgPackages: (orgSlug: string) => Promise<void>;
  fetchAllDevPackages: () => Promise<void>;
  fetchDevPackagesForTarget: (targetId: string) => Promise<void>;
  reset: () => void;
};

const kInitial = {
  packages: [],
  packagesByOrg: {},
  devPackagesByTargetId: {},
  allDevPackages: [],
  isLoading: false,
  error: null,
};

export const useCreatorStore = create<CreatorState>((set, get) => ({
  ...kInitial,
  fetchPackages: async () => {
    await runAction(set, async () => set({ packages: await commands.creatorListPackages() }), {
      loading: "isLoading",
      errorLabel: "Failed to load your packages",
    });
  },
  fetchOrgPackages: (orgSlug) =>
    fetchIntoMap(set, get, {
      mapField: "packagesByOrg",
      key: orgSlug,
      fetch: () => commands.creatorListOrgPackages(orgSlug),
      errorLabel: "Failed to load organization packages",
    }),
  fetchAllDevPackages: async () => {
    await runAction(
      set,
      async () => {
        const all = await commands.listAllDevPackages();
        const byTarget: Record<string, DevPackage[]> = {};
        for (const link of all) (byTarget[link.targetId] ??= []).push(link);
        set({ allDevPackages: all, devPackagesByTargetId: byTarget });
      },
      { errorLabel: "Failed to load dev packages" },
    );
  },
  fetchDevPackagesForTarget: (targetId) =>
    fetchIntoMap(set, get, {
      mapField: "devPackagesByTargetId",
      key: targetId,
      fetch: () => commands.listDevPackages(targetId),
      errorLabel: "Failed to load dev packages",
    }),
  reset: () => set(kInitial),
}));

const kNoLinks: DevPackage[] = [];

/** One project's dev links, or a shared empty list. */
export function useDevPackagesFor(targetId: string | null | undefined): DevPackage[] {
  return useCreatorStore((s) => (targetId ? (s.devPackagesByTargetId[targetId] ?? kNoLinks) : kNoLinks));
}
