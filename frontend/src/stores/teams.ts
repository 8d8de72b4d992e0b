// Teams of the current organization, their projects, and the local drafts of team projects.
import { create } from "zustand";
import {
  commands,
  type CreateTeamProjectRequest,
  type JsonValue,
  type Team,
  type TeamProject,
  type TeamProjectDraft,
  type UpdateTeamProjectRequest,
} from "../lib/bindings";
import { runAction } from "./actions";

type TeamsState = {
  teams: Team[];
  teamProjects: TeamProject[];
  allTeamProjects: TeamProject[];
  teamProjectDrafts: Record<string, TeamProjectDraft>;
  loading: Record<string, boolean>;
  error: string | null;
  fetchTeams: (orgSlug: string) => Promise<void>;
  fetchTeamProjects: (orgSlug: string) => Promise<void>;
  fetchAllTeamProjects: () => Promise<void>;
  loadTeamProjectDrafts: () => Promise<void>;
  createTeamProject: (orgSlug: string, teamSlug: string, request: CreateTeamProjectRequest) => Promise<TeamProject>;
  saveTeamProjectDraft: (
    projectId: string,
    orgSlug: string,
    teamSlug: string,
    data: UpdateTeamProjectRequest,
  ) => Promise<void>;
  discardTeamProjectDraft: (projectId: string) => Promise<void>;
  /** True when the request changes no field of the published project. */
  isUnchangedTeamProject: (project: TeamProject, request: UpdateTeamProjectRequest) => boolean;
  deleteTeamProject: (orgSlug: string, teamSlug: string, projectId: string) => Promise<void>;
  reorderTeamProjects: (orgSlug: string, orderedIds: string[]) => Promise<void>;
  reset: () => void;
};

function sameValue(a: unknown, b: unknown): boolean {
  const empty = (v: unknown) =>
    v === null || v === undefined || v === "" || (Array.isArray(v) && v.length === 0) ||
    (typeof v === "object" && v !== null && !Array.isArray(v) && Object.keys(v).length === 0);
  if (empty(a) && empty(b)) return true;
  return JSON.stringify(a) === JSON.stringify(b);
}

export const useTeamsStore = create<TeamsState>((set, get) => ({
  teams: [],
  teamProjects: [],
  allTeamProjects: [],
  teamProjectDrafts: {},
  loading: {},
  error: null,
  fetchTeams: async (orgSlug) => {
    await runAction(set, async () => set({ teams: await commands.teamList(orgSlug) }), {
      loading: { key: "fetchTeams" },
      errorLabel: "Failed to load teams",
    });
  },
  fetchTeamProjects: async (orgSlug) => {
    await runAction(
      set,
      async () => set({ teamProjects: await commands.teamListMyProjects(orgSlug) }),
      { loading: { key: "fetchTeamProjects" }, errorLabel: "Failed to load team projects" },
    );
  },
  fetchAllTeamProjects: async () => {
    await runAction(
      set,
      async () => set({ allTeamProjects: await commands.userListTeamProjects() }),
      { loading: { key: "fetchAllTeamProjects" }, errorLabel: "Failed to load team projects" },
    );
  },
  loadTeamProjectDrafts: async () => {
    await runAction(
      set,
      async () => {
        const drafts = await commands.teamProjectDraftList();
        set({ teamProjectDrafts: Object.fromEntries(drafts.map((d) => [d.projectId, d])) });
      },
      { errorLabel: "Failed to load team project drafts" },
    );
  },
  createTeamProject: async (orgSlug, teamSlug, request) => {
    const team = get().teams.find((t) => t.slug === teamSlug);
    const created = await commands.teamCreateProject(orgSlug, teamSlug, team?.name ?? teamSlug, request);
    set((state) => ({ teamProjects: [...state.teamProjects, created] }));
    return created;
  },
  saveTeamProjectDraft: async (projectId, orgSlug, teamSlug, data) => {
    const draft = await commands.teamProjectDraftSave(projectId, orgSlug, teamSlug, data as JsonValue);
    set((state) => ({ teamProjectDrafts: { ...state.teamProjectDrafts, [projectId]: draft } }));
  },
  discardTeamProjectDraft: async (projectId) => {
    await commands.teamProjectDraftDelete(projectId);
    set((state) => {
      const drafts = { ...state.teamProjectDrafts };
      delete drafts[projectId];
      return { teamProjectDrafts: drafts };
    });
  },
  isUnchangedTeamProject: (project, request) =>
    Object.entries(request).every(([key, value]) =>
      sameValue(value, (project as unknown as Record<string, unknown>)[key]),
    ),
  deleteTeamProject: async (orgSlug, teamSlug, projectId) => {
    await commands.teamDeleteProject(orgSlug, teamSlug, projectId);
    set((state) => ({ teamProjects: state.teamProjects.filter((p) => p.id !== projectId) }));
  },
  reorderTeamProjects: async (orgSlug, orderedIds) => {
    const previous = get().teamProjects;
    const byTeam = new Map<string, string[]>();
    for (const id of orderedIds) {
      const teamSlug = previous.find((p) => p.id === id)?.teamSlug;
      if (!teamSlug) continue;
      byTeam.set(teamSlug, [...(byTeam.get(teamSlug) ?? []), id]);
    }
    const position = new Map(orderedIds.map((id, index) => [id, index]));
    set({
      teamProjects: previous.map((p) => (position.has(p.id) ? { ...p, sortOrder: position.get(p.id) ?? null } : p)),
    });
    await runAction(
      set,
      async () => {
        try {
          await Promise.all(
            [...byTeam].map(([teamSlug, ids]) => commands.teamReorderProjects(orgSlug, teamSlug, ids)),
          );
        } catch (error) {
          set({ teamProjects: previous });
          throw error;
        }
      },
      { errorLabel: "Failed to reorder team projects" },
    );
  },
  reset: () =>
    set({ teams: [], teamProjects: [], allTeamProjects: [], teamProjectDrafts: {}, error: null }),
}));
