// Houdini installations found on this machine (the version catalogue built from them and from
// SideFX's builds joins this store with the version selection).
import { create } from "zustand";
import { commands, type HoudiniInstallation } from "../lib/bindings";
import { runAction } from "./actions";

type HoudiniState = {
  installations: HoudiniInstallation[];
  isLoading: boolean;
  error: string | null;
  installationsScannedAt: number | null;
  discoverInstallations: (maxAgeMs?: number) => Promise<void>;
  refreshVersions: (orgSlug?: string, maxAgeMs?: number) => Promise<void>;
};

export const useHoudiniStore = create<HoudiniState>((set, get) => ({
  installations: [],
  isLoading: false,
  error: null,
  installationsScannedAt: null,
  discoverInstallations: async (maxAgeMs) => {
    const scannedAt = get().installationsScannedAt;
    if (maxAgeMs !== undefined && scannedAt !== null && Date.now() - scannedAt < maxAgeMs) return;
    await runAction(
      set,
      async () => {
        const installations = await commands.discoverHoudiniInstallations();
        set({ installations, installationsScannedAt: Date.now() });
      },
      { loading: "isLoading", errorLabel: "Failed to discover Houdini installations" },
    );
  },
  refreshVersions: async (_orgSlug, maxAgeMs) => {
    await get().discoverInstallations(maxAgeMs);
  },
}));
