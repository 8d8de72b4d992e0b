// Personal projects of the signed-in account, and the launch or preparation under way. The
// Projects view builds its editing and launching on this store.
import { create } from "zustand";
import { commands, type Project } from "../lib/bindings";
import { runAction } from "./actions";

export type ActiveLaunch = { projectId: string; mode: string; phase: string | null; message: string | null };
export type ActivePreparation = { projectId: string; phase: string | null; message: string | null };

type ProjectsState = {
  projects: Project[];
  activeLaunch: ActiveLaunch | null;
  activePreparation: ActivePreparation | null;
  loading: Record<string, boolean>;
  error: string | null;
  fetchProjects: () => Promise<void>;
  syncPull: () => Promise<void>;
  syncPush: () => Promise<void>;
  reset: () => void;
};

export const useProjectsStore = create<ProjectsState>((set) => ({
  projects: [],
  activeLaunch: null,
  activePreparation: null,
  loading: {},
  error: null,
  fetchProjects: async () => {
    await runAction(set, async () => set({ projects: await commands.getProjects() }), {
      loading: { key: "fetchProjects" },
      errorLabel: "Failed to load projects",
    });
  },
  syncPull: async () => {
    await runAction(set, async () => set({ projects: await commands.syncPullProjects() }), {
      loading: { key: "syncPull" },
      errorLabel: "Failed to pull projects from your account",
    });
  },
  syncPush: async () => {
    await runAction(set, async () => set({ projects: await commands.syncPushProjects() }), {
      loading: { key: "syncPush" },
      errorLabel: "Failed to push project changes to your account",
    });
  },
  reset: () => set({ projects: [], activeLaunch: null, activePreparation: null, error: null }),
}));
