// Upload destinations (creator storage) per scope.
import { create } from "zustand";
import type { Storage } from "../lib/bindings";

type StorageState = {
  storageByScope: Record<string, Storage[]>;
  isLoading: boolean;
  error: string | null;
  reset: () => void;
};

export const useStorageStore = create<StorageState>((set) => ({
  storageByScope: {},
  isLoading: false,
  error: null,
  reset: () => set({ storageByScope: {}, isLoading: false, error: null }),
}));
