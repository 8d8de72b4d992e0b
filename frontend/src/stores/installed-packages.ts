// Packages installed in the package store.
import { create } from "zustand";
import { commands, type ZelPackage } from "../lib/bindings";
import { runAction } from "./actions";

type InstalledPackagesState = {
  packages: ZelPackage[];
  isLoading: boolean;
  error: string | null;
  fetchPackages: () => Promise<void>;
  /** Removes one version, then lists the store again; a failure is thrown. */
  removePackage: (name: string, version: string) => Promise<void>;
};

export const useInstalledPackagesStore = create<InstalledPackagesState>((set) => ({
  packages: [],
  isLoading: false,
  error: null,
  fetchPackages: async () => {
    await runAction(set, async () => set({ packages: await commands.zelListPackages() }), {
      loading: "isLoading",
      errorLabel: "Failed to load installed packages",
    });
  },
  removePackage: async (name, version) => {
    await commands.zelRemovePackage(name, version);
    set({ packages: await commands.zelListPackages() });
  },
}));
