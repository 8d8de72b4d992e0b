// The machine-local Houdini edition of each project ("auto" projects have no entry).
import { create } from "zustand";
import { commands, type HoudiniEdition } from "../lib/bindings";
import { reportUiError } from "./report";
import { keepIfSame } from "./keep-unchanged";
import { keepAnswer, readKept } from "./kept-answers";

/** Where the editions of the last listing are kept for the next start's first frames. */
export const kKeptEditionsKey = "brackenfold-project-editions";
const kEditions: readonly string[] = ["core", "fx", "indie", "apprentice"];

function readKeptEditions(): Record<string, HoudiniEdition> | null {
  return readKept(kKeptEditionsKey, (kept) => {
    if (typeof kept !== "object" || kept === null || Array.isArray(kept)) return null;
    return Object.fromEntries(
      Object.entries(kept).filter(([, edition]) => typeof edition === "string" && kEditions.includes(edition)),
    ) as Record<string, HoudiniEdition>;
  });
}

type EditionsState = {
  editions: Record<string, HoudiniEdition>;
  fetchEditions: () => Promise<void>;
  setEdition: (projectId: string, edition: HoudiniEdition) => Promise<void>;
  reset: () => void;
};

export const useEditionsStore = create<EditionsState>((set, get) => ({
  // Until this run's listing answers, the last run's: the labels the start's picture shows.
  editions: readKeptEditions() ?? {},
  fetchEditions: async () => {
    try {
      const listed = await commands.listProjectHoudiniEditions();
      const editions = Object.fromEntries(
        Object.entries(listed ?? {}).filter(([, edition]) => edition),
      ) as Record<string, HoudiniEdition>;
      set((state) => ({ editions: keepIfSame(state.editions, editions) }));
      keepAnswer(kKeptEditionsKey, editions);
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
      keepAnswer(kKeptEditionsKey, get().editions);
    } catch (error) {
      set({ editions: previous });
      reportUiError("Failed to change Houdini edition", error);
    }
  },
  reset: () => set({ editions: {} }),
}));
