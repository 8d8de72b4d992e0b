// The machine-local Houdini edition of each project ("auto" projects have no entry).
import { create } from "zustand";
import { commands, type HoudiniEdition } from "../lib/bindings";
import { reportUiError } from "./report";
import { keepIfSame } from "./keep-unchanged";

type EditionsState = {
  editions: Record<string, HoudiniEdition>;
  fetchEditions: () => Promise<void>;
  setEdition: (projectId: string, edition: HoudiniEdition) => Promise<void>;
  reset: () => void;
};

export const useEditionsStore = create<EditionsState>((set, get) => ({
  editions: {},
  fetchEditions: async () => {
    try {
      const listed = await commands.listProjectHoudiniEditions();
      const editions = Object.fromEntries(
        Object.entries(listed ?? {}).filter(([, edition]) => edition),
      ) as Record<string, HoudiniEdition>;
      set((state) => ({ editions: keepIfSame(state.editions, editions) }));
    } catch (error) {
      reportUiError("Failed to load Houdini editions", error, { toast: false });
    }
  },
  setEdition: async (projectId, edition) => {
    const previous = get().editions;
    const next = { ...previous };
    if (edition === "auto") delete next[projectId];
    else next[projectId] = edition;
    set({ editions: next });
    try {
      await commands.setProjectHoudiniEdition(projectId, edition);
    } catch (error) {
      set({ editions: previous });
      reportUiError("Failed to change Houdini edition", error);
    }
  },
  reset: () => set({ editions: {} }),
}));
