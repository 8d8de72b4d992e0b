// Teams of the current organization with their members, the team projects the user can see,
// and the local drafts of team projects.
import { create } from "zustand";
import {
  commands,
  type AddTeamMemberRequest,
  type AvailableTeamMember,
  type CreateTeamProjectRequest,
  type CreateTeamRequest,
  type JsonValue,
  type Team,
  type TeamMember,
  type TeamProject,
  type TeamProjectDraft,
  type UpdateTeamMemberRequest,
  type UpdateTeamProjectRequest,
  type UpdateTeamRequest,
} from "../lib/bindings";
import { draftChanges } from "../features/team-projects/draft-changes";
import { errorMessage } from "../lib/errors";
import { reportUiError } from "../lib/report";
import { runAction } from "./actions";
import { keepIfSame } from "./keep-unchanged";
import { useScopeStore } from "./scope";

type TeamsState = {
  teams: Team[];
  /** The organization whose teams `teams` holds, null before its first load. */
  teamsOrgSlug: string | null;
  teamMembers: Record<string, TeamMember[]>;
  availableTeamMembers: Record<string, AvailableTeamMember[]>;
  teamProjects: TeamProject[];
  allTeamProjects: TeamProject[];
  teamProjectDrafts: Record<string, TeamProjectDraft>;
  loading: Record<string, boolean>;
  error: string | null;
  /** Why the organization's teams, or its team projects, last failed to load; null once loaded. */
  teamsError: string | null;
  teamProjectsError: string | null;

  fetchTeams: (orgSlug: string) => Promise<void>;
  createTeam: (orgSlug: string, request: CreateTeamRequest) => Promise<Team>;
  updateTeam: (orgSlug: string, teamSlug: string, request: UpdateTeamRequest) => Promise<Team>;
  deleteTeam: (orgSlug: string, teamSlug: string) => Promise<void>;
  fetchTeamMembers: (orgSlug: string, teamSlug: string) => Promise<void>;
  addTeamMember: (orgSlug: string, teamSlug: string, request: AddTeamMemberRequest) => Promise<TeamMember>;
  updateTeamMember: (
    orgSlug: string,
    teamSlug: string,
    userId: string,
    request: UpdateTeamMemberRequest,
  ) => Promise<void>;
  removeTeamMember: (orgSlug: string, teamSlug: string, userId: string) => Promise<void>;

  fetchTeamProjects: (orgSlug: string) => Promise<void>;
  fetchAllTeamProjects: () => Promise<void>;
  createTeamProject: (orgSlug: string, teamSlug: string, request: CreateTeamProjectRequest) => Promise<TeamProject>;
  updateTeamProject: (
    orgSlug: string,
    teamSlug: string,
    projectId: string,
    request: UpdateTeamProjectRequest,
  ) => Promise<TeamProject>;
  deleteTeamProject: (orgSlug: string, teamSlug: string, projectId: string) => Promise<void>;
  reorderTeamProjects: (orgSlug: string, orderedIds: string[]) => Promise<void>;
  loadTeamProjectDrafts: () => Promise<void>;
  saveTeamProjectDraft: (
    projectId: string,
    orgSlug: string,
    teamSlug: string,
    data: UpdateTeamProjectRequest,
  ) => Promise<void>;
  discardTeamProjectDraft: (projectId: string) => Promise<void>;
  publishProject: (orgSlug: string, projectId: string, teamSlug?: string | null) => Promise<TeamProject | undefined>;
  /** True when the request changes no field of the published project. */
  isUnchangedTeamProject: (project: TeamProject, request: UpdateTeamProjectRequest) => boolean;

  /** Empties what belongs to one organization; keeps the cross-organization list and drafts. */
  reset: () => void;
  /** Everything, on sign-out. */
  resetAll: () => void;
};

// The teams and the team projects are one organization's lists. A switch of organization empties
// them at once, so that nothing of the last organization is shown or acted on in the new one, and
// only the answer to the latest request is kept: an earlier request's answer, failure or end
// arrives for a list that has moved on.
type OrganizationList = { org: string | null; request: number };
const teamsList: OrganizationList = { org: null, request: 0 };
const teamProjectsList: OrganizationList = { org: null, request: 0 };

function forgetLists() {
  for (const list of [teamsList, teamProjectsList]) {
    list.org = null;
    list.request++;
  }
}

type SetTeams = (partial: Partial<TeamsState> | ((state: TeamsState) => Partial<TeamsState>)) => void;

async function loadOrganizationList<T>(
  set: SetTeams,
  list: OrganizationList,
  orgSlug: string,
  {
    loadingKey,
    errorKey,
    errorLabel,
    empty,
  }: {
    loadingKey: string;
    errorKey: "teamsError" | "teamProjectsError";
    errorLabel: string;
    empty: Partial<TeamsState>;
  },
  load: () => Promise<T>,
  apply: (value: T) => Partial<TeamsState>,
): Promise<void> {
  // A reload for an organization that is no longer the one shown (a publish that ends after a
  // switch) would put its list in the current one's place.
  const scope = useScopeStore.getState().scope;
  if (scope.kind === "organization" && scope.slug !== orgSlug) return;
  if (list.org !== orgSlug) set(empty);
  list.org = orgSlug;
  const request = ++list.request;
  const latest = () => list.request === request;
  const setLoading = (value: boolean) => set((s) => ({ loading: { ...s.loading, [loadingKey]: value } }));
  set({ [errorKey]: null });
  setLoading(true);
  try {
    const value = await load();
    if (latest()) set(apply(value));
  } catch (error) {
    if (!latest()) return;
    set({ [errorKey]: errorMessage(error) });
    reportUiError(errorLabel, error, { toast: false });
  } finally {
    if (latest()) setLoading(false);
  }
}

/** The name of the loaded team with that slug, or the slug itself. */
function teamNameOf(teams: Team[], teamSlug: string): string {
  return teams.find((t) => t.slug === teamSlug)?.name ?? teamSlug;
}

export const useTeamsStore = create<TeamsState>((set, get) => ({
  teams: [],
  teamsOrgSlug: null,
  teamMembers: {},
  availableTeamMembers: {},
  teamProjects: [],
  allTeamProjects: [],
  teamProjectDrafts: {},
  loading: {},
  error: null,
  teamsError: null,
  teamProjectsError: null,

  fetchTeams: async (orgSlug) => {
    await loadOrganizationList(
      set,
      teamsList,
      orgSlug,
      {
        loadingKey: "fetchTeams",
        errorKey: "teamsError",
        errorLabel: "Failed to load teams",
        empty: { teams: [], teamsOrgSlug: null },
      },
      () => commands.teamList(orgSlug),
      (teams) => ({ teams, teamsOrgSlug: orgSlug }),
    );
  },
  createTeam: async (orgSlug, request) => {
    const team = await commands.teamCreate(orgSlug, request);
    set((s) => ({ teams: [...s.teams, team] }));
    return team;
  },
  updateTeam: async (orgSlug, teamSlug, request) => {
    const team = await commands.teamUpdate(orgSlug, teamSlug, request);
    set((s) => ({ teams: s.teams.map((t) => (t.slug === teamSlug ? team : t)) }));
    return team;
  },
  deleteTeam: async (orgSlug, teamSlug) => {
    await commands.teamDelete(orgSlug, teamSlug);
    set((s) => ({
      teams: s.teams.filter((t) => t.slug !== teamSlug),
      teamProjects: s.teamProjects.filter((p) => p.teamSlug !== teamSlug),
    }));
  },
  fetchTeamMembers: async (orgSlug, teamSlug) => {
    await runAction(
      set,
      async () => {
        const result = await commands.teamListMembers(orgSlug, teamSlug);
        set((s) => ({
          teamMembers: { ...s.teamMembers, [teamSlug]: result.members },
          availableTeamMembers: { ...s.availableTeamMembers, [teamSlug]: result.available },
        }));
      },
      { loading: { key: "fetchTeamMembers" }, errorLabel: "Failed to load team members" },
    );
  },
  addTeamMember: async (orgSlug, teamSlug, request) => {
    const member = await commands.teamAddMember(orgSlug, teamSlug, request);
    set((s) => ({
      teamMembers: {
        ...s.teamMembers,
        [teamSlug]: [...(s.teamMembers[teamSlug] ?? []).filter((m) => m.userId !== member.userId), member],
      },
      availableTeamMembers: {
        ...s.availableTeamMembers,
        [teamSlug]: (s.availableTeamMembers[teamSlug] ?? []).filter((m) => m.userId !== member.userId),
      },
    }));
    return member;
  },
  updateTeamMember: async (orgSlug, teamSlug, userId, request) => {
    await commands.teamUpdateMember(orgSlug, teamSlug, userId, request);
    set((s) => ({
      teamMembers: {
        ...s.teamMembers,
        [teamSlug]: (s.teamMembers[teamSlug] ?? []).map((m) => (m.userId === userId ? { ...m, ...request } : m)),
      },
    }));
  },
  removeTeamMember: async (orgSlug, teamSlug, userId) => {
    await commands.teamRemoveMember(orgSlug, teamSlug, userId);
    set((s) => {
      const removed = (s.teamMembers[teamSlug] ?? []).find((m) => m.userId === userId);
      const available = s.availableTeamMembers[teamSlug] ?? [];
      const back: AvailableTeamMember[] =
        removed && !available.some((m) => m.userId === userId)
          ? [
              ...available,
              {
                userId: removed.userId,
                email: removed.email,
                name: removed.name,
                avatarUrl: removed.avatarUrl,
                organizationRole: "MEMBER",
                joinedAt: null,
              },
            ]
          : available;
      return {
        teamMembers: {
          ...s.teamMembers,
          [teamSlug]: (s.teamMembers[teamSlug] ?? []).filter((m) => m.userId !== userId),
        },
        availableTeamMembers: { ...s.availableTeamMembers, [teamSlug]: back },
      };
    });
    await get().fetchTeamMembers(orgSlug, teamSlug);
  },

  fetchTeamProjects: async (orgSlug) => {
    await loadOrganizationList(
      set,
      teamProjectsList,
      orgSlug,
      {
        loadingKey: "fetchTeamProjects",
        errorKey: "teamProjectsError",
        errorLabel: "Failed to load team projects",
        empty: { teamProjects: [] },
      },
      () => commands.teamListMyProjects(orgSlug),
      (teamProjects) => ({ teamProjects }),
    );
  },
  fetchAllTeamProjects: async () => {
    await runAction(set, async () => set({ allTeamProjects: await commands.userListTeamProjects() }), {
      loading: { key: "fetchAllTeamProjects" },
      errorLabel: "Failed to load team projects",
    });
  },
  createTeamProject: async (orgSlug, teamSlug, request) => {
    const project = await commands.teamCreateProject(orgSlug, teamSlug, teamNameOf(get().teams, teamSlug), request);
    set((s) => ({ teamProjects: [...s.teamProjects, project] }));
    return project;
  },
  updateTeamProject: async (orgSlug, teamSlug, projectId, request) => {
    const project = await commands.teamUpdateProject(
      orgSlug,
      teamSlug,
      teamNameOf(get().teams, teamSlug),
      projectId,
      request,
    );
    set((s) => ({ teamProjects: s.teamProjects.map((p) => (p.id === project.id ? project : p)) }));
    return project;
  },
  deleteTeamProject: async (orgSlug, teamSlug, projectId) => {
    await commands.teamDeleteProject(orgSlug, teamSlug, projectId);
    set((s) => ({ teamProjects: s.teamProjects.filter((p) => p.id !== projectId) }));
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
      teamProjects: previous.map((p) => (position.has(p.id) ? { ...p, sortOrder: position.get(p.id) } : p)),
    });
    try {
      await Promise.all(
        [...byTeam].map(([teamSlug, ids]) => commands.teamReorderProjects(orgSlug, teamSlug, ids)),
      );
    } catch (error) {
      set({ teamProjects: previous });
      reportUiError("Failed to reorder team projects", error, { toast: false });
    }
  },
  loadTeamProjectDrafts: async () => {
    await runAction(
      set,
      async () => {
        const drafts = await commands.teamProjectDraftList();
        const byProject = Object.fromEntries(drafts.map((d) => [d.projectId, d]));
        set((state) => ({ teamProjectDrafts: keepIfSame(state.teamProjectDrafts, byProject) }));
      },
      { errorLabel: "Failed to load team project drafts" },
    );
  },
  saveTeamProjectDraft: async (projectId, orgSlug, teamSlug, data) => {
    const draft = await commands.teamProjectDraftSave(projectId, orgSlug, teamSlug, data as JsonValue);
    set((s) => ({ teamProjectDrafts: { ...s.teamProjectDrafts, [projectId]: draft } }));
  },
  discardTeamProjectDraft: async (projectId) => {
    await commands.teamProjectDraftDelete(projectId);
    set((s) => {
      const drafts = { ...s.teamProjectDrafts };
      delete drafts[projectId];
      return { teamProjectDrafts: drafts };
    });
  },
  publishProject: async (orgSlug, projectId, teamSlug) => {
    if (!teamSlug) return undefined;
    const draft = get().teamProjectDrafts[projectId];
    if (!draft) return undefined;
    const project = await get().updateTeamProject(
      orgSlug,
      teamSlug,
      projectId,
      draft.data as UpdateTeamProjectRequest,
    );
    await commands.teamProjectDraftDelete(projectId);
    set((s) => {
      const drafts = { ...s.teamProjectDrafts };
      delete drafts[projectId];
      return { teamProjectDrafts: drafts };
    });
    return project;
  },
  isUnchangedTeamProject: (project, request) => draftChanges(request, project).length === 0,

  reset: () => {
    forgetLists();
    set({
      teams: [],
      teamsOrgSlug: null,
      teamProjects: [],
      teamMembers: {},
      availableTeamMembers: {},
      loading: {},
      error: null,
      teamsError: null,
      teamProjectsError: null,
    });
  },
  resetAll: () => {
    forgetLists();
    set({
      teams: [],
      teamsOrgSlug: null,
      teamProjects: [],
      teamMembers: {},
      availableTeamMembers: {},
      allTeamProjects: [],
      teamProjectDrafts: {},
      loading: {},
      error: null,
      teamsError: null,
      teamProjectsError: null,
    });
  },
}));
