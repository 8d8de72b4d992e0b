// Upload destinations (creator storage) per scope, and the upload of a release archive to one.
import { create } from "zustand";
import { commands, type Storage, type UploadResult } from "../lib/bindings";
import { runAction } from "./actions";
import { onScopeChange, scopeKey, scopeOrgSlug, useScopeStore } from "./scope";

type StorageState = {
  storageByScope: Record<string, Storage[]>;
  isLoading: boolean;
  error: string | null;
  fetchStorage: (organization?: string | null) => Promise<void>;
  uploadToStorage: (
    storage: Storage,
    archivePath: string,
    fileName: string,
    packageName: string,
  ) => Promise<UploadResult>;
  reset: () => void;
};

export const useStorageStore = create<StorageState>((set) => ({
  storageByScope: {},
  isLoading: false,
  error: null,
  fetchStorage: async (organization) => {
    const scope = useScopeStore.getState().scope;
    const key = scopeKey(scope);
    await runAction(
      set,
      async () => {
        const list = await commands.listStorage(organization ?? scopeOrgSlug(scope) ?? null);
        if (scopeKey(useScopeStore.getState().scope) !== key)
          console.info(`Storage of scope ${key} arrived after a scope change`);
        set((state) => ({ storageByScope: { ...state.storageByScope, [key]: list } }));
      },
      { loading: "isLoading", errorLabel: "Failed to load storage" },
    );
  },
  uploadToStorage: (storage, archivePath, fileName, packageName) =>
    storage.type === "SIDEFX"
      ? commands.uploadToSidefxStorage(storage.id, archivePath, packageName)
      : commands.uploadToStorage(storage.id, archivePath, fileName),
  reset: () => set({ storageByScope: {}, isLoading: false, error: null }),
}));

// A scope change drops the lists of every other scope.
onScopeChange(({ next }) => {
  const key = scopeKey(next);
  useStorageStore.setState((state) => ({
    storageByScope: Object.hasOwn(state.storageByScope, key)
      ? { [key]: state.storageByScope[key] }
      : {},
  }));
});

const kNoStorage: Storage[] = [];

/** The current scope's storage entries, or an empty list. */
export function useScopeStorage(): Storage[] {
  const key = useScopeStore((s) => scopeKey(s.scope));
  return useStorageStore((s) => s.storageByScope[key] ?? kNoStorage);
}
