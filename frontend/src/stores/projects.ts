// Personal projects of the signed-in account, and the launch or preparation under way. The
// Projects view builds its editing and launching on this store.
import { create } from "zustand";
import {
  commands,
  type CreateProjectRequest,
  type Project,
  type UpdateProjectRequest,
} from "../lib/bindings";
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
  createProject: (request: CreateProjectRequest) => Promise<Project>;
  updateProject: (request: UpdateProjectRequest) => Promise<Project>;
  deleteProject: (id: string) => Promise<void>;
  reorderProjects: (orderedIds: string[]) => Promise<void>;
  syncPull: () => Promise<void>;
  syncPush: () => Promise<void>;
  reset: () => void;
};

export const useProjectsStore = create<ProjectsState>((set, get) => ({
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
  createProject: async (request) => {
    const project = (await runAction(
      set,
      async () => {
        const created = await commands.createProject(request);
        set((state) => ({ projects: [...state.projects, created] }));
        return created;
      },
      { loading: { key: "fetchProjects" }, rethrow: true },
    )) as Project;
    void get().syncPush();
    return project;
  },
  updateProject: async (request) => {
    const project = (await runAction(
      set,
      async () => {
        const updated = await commands.updateProject(request);
        set((state) => ({ projects: state.projects.map((p) => (p.id === updated.id ? updated : p)) }));
        return updated;
      },
      { loading: { key: "fetchProjects" }, rethrow: true },
    )) as Project;
    void get().syncPush();
    return project;
  },
  deleteProject: async (id) => {
    await runAction(
      set,
      async () => {
        await commands.deleteProject(id);
        set((state) => ({ projects: state.projects.filter((p) => p.id !== id) }));
      },
      { loading: { key: "fetchProjects" }, rethrow: true },
    );
  },
  reorderProjects: async (orderedIds) => {
    const previous = get().projects;
    const position = new Map(orderedIds.map((id, index) => [id, index]));
    set({
      projects: previous.map((p) => (position.has(p.id) ? { ...p, sortOrder: position.get(p.id) } : p)),
    });
    await runAction(
      set,
      async () => {
        try {
          await commands.reorderProjects(orderedIds);
        } catch (error) {
          set({ projects: previous });
          throw error;
        }
      },
      { errorLabel: "Failed to reorder projects" },
    );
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
