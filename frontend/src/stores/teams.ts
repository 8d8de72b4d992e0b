// Teams of the current organization, their projects, and the local drafts of team projects.
import { create } from "zustand";
import { commands, type Team, type TeamProject, type TeamProjectDraft } from "../lib/bindings";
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
  reset: () => void;
};

export const useTeamsStore = create<TeamsState>((set) => ({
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
  reset: () =>
    set({ teams: [], teamProjects: [], allTeamProjects: [], teamProjectDrafts: {}, error: null }),
}));
