// The machine-local package folders linked to personal projects, by project.
import { create } from "zustand";
import { commands, type LocalPackage } from "../lib/bindings";
import { runAction } from "./actions";

type LocalPackagesState = {
  byTargetId: Record<string, LocalPackage[]>;
  isLoading: boolean;
  error: string | null;
  fetchForTarget: (targetId: string) => Promise<void>;
  add: (targetId: string, path: string) => Promise<void>;
  remove: (targetId: string, name: string) => Promise<void>;
  reset: () => void;
};

export const useLocalPackagesStore = create<LocalPackagesState>((set) => {
  const store = (targetId: string, list: LocalPackage[]) =>
    set((s) => ({ byTargetId: { ...s.byTargetId, [targetId]: list } }));
  return {
    byTargetId: {},
    isLoading: false,
    error: null,
    fetchForTarget: async (targetId) => {
      await runAction(set, async () => store(targetId, await commands.listLocalPackages(targetId)), {
        loading: "isLoading",
        errorLabel: "Failed to load local packages",
      });
    },
    add: async (targetId, path) => {
      await runAction(
        set,
        async () => {
          await commands.addLocalPackage(path, targetId);
          store(targetId, await commands.listLocalPackages(targetId));
        },
        { rethrow: true },
      );
    },
    remove: async (targetId, name) => {
      await runAction(
        set,
        async () => {
          await commands.removeLocalPackage(name, targetId);
          store(targetId, await commands.listLocalPackages(targetId));
        },
        { rethrow: true },
      );
    },
    reset: () => set({ byTargetId: {}, isLoading: false, error: null }),
  };
});
