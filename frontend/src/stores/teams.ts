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
import { draftChanges } from "./draft-changes";
import { errorMessage } from "../lib/errors";
import { reportUiError } from "./report";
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
  /**
   * The organization whose latest load of each list has ended (with the list or an error); null
   * while the first load for the organization shown is under way. Until then an empty list may
   * only be one that has not arrived yet.
   */
  answeredFor: Record<ListKey, string | null>;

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

  /**
   * Empties what belongs to one organization; keeps the cross-organization list and drafts, and
   * each organization's lists as last loaded, which it shows again when it is next loaded.
   */
  reset: () => void;
  /** Everything, on sign-out. */
  resetAll: () => void;
};

// The teams and the team projects are one organization's lists. A switch of organization puts
// the next organization's own lists in their place at once (as last loaded in this run, or none),
// so that nothing of the last organization is shown or acted on in the new one; only the answer
// to the latest request is kept: an earlier request's answer, failure or end arrives for a list
// that has moved on. What an organization's lists held is kept when the user leaves it, so that
// coming back shows it while it loads again, or beside the failure when the service is down.
type ListKey = "teams" | "teamProjects";
type OrganizationList<K extends ListKey> = {
  key: K;
  /** The organization the shown list belongs to. */
  org: string | null;
  request: number;
  /** Whether the shown list is that organization's (loaded or remembered), not a placeholder. */
  holdsOrgData: boolean;
  remembered: Map<string, TeamsState[K]>;
};
const organizationList = <K extends ListKey>(key: K): OrganizationList<K> => ({
  key,
  org: null,
  request: 0,
  holdsOrgData: false,
  remembered: new Map(),
});
const teamsList = organizationList("teams");
const teamProjectsList = organizationList("teamProjects");

/** Keeps what the list shows for its organization, before it shows another one's. */
function rememberShown<K extends ListKey>(list: OrganizationList<K>, state: TeamsState) {
  if (list.org !== null && list.holdsOrgData) list.remembered.set(list.org, state[list.key]);
}

function leaveLists(state: TeamsState) {
  for (const list of [teamsList, teamProjectsList] as OrganizationList<ListKey>[]) {
    rememberShown(list, state);
    list.org = null;
    list.holdsOrgData = false;
    list.request++;
  }
}

function forgetLists(state: TeamsState) {
  leaveLists(state);
  teamsList.remembered.clear();
  teamProjectsList.remembered.clear();
}

type SetTeams = (partial: Partial<TeamsState> | ((state: TeamsState) => Partial<TeamsState>)) => void;
type GetTeams = () => TeamsState;

async function loadOrganizationList<K extends ListKey>(
  set: SetTeams,
  get: GetTeams,
  list: OrganizationList<K>,
  orgSlug: string,
  {
    loadingKey,
    errorKey,
    errorLabel,
    shown,
  }: {
    loadingKey: string;
    errorKey: "teamsError" | "teamProjectsError";
    errorLabel: string;
    /** The state that shows `value` as the organization's list. */
    shown: (value: TeamsState[K]) => Partial<TeamsState>;
  },
  load: () => Promise<TeamsState[K]>,
): Promise<void> {
  // A reload for an organization that is no longer the one shown (a publish that ends after a
  // switch) would put its list in the current one's place.
  const scope = useScopeStore.getState().scope;
  if (scope.kind === "organization" && scope.slug !== orgSlug) return;
  if (list.org !== orgSlug) {
    rememberShown(list, get());
    const remembered = list.remembered.get(orgSlug);
    list.holdsOrgData = remembered !== undefined;
    set((s) => ({
      ...shown(remembered ?? ([] as unknown as TeamsState[K])),
      answeredFor: { ...s.answeredFor, [list.key]: null },
    }));
  }
  list.org = orgSlug;
  const request = ++list.request;
  const latest = () => list.request === request;
  const setLoading = (value: boolean) => set((s) => ({ loading: { ...s.loading, [loadingKey]: value } }));
  set({ [errorKey]: null });
  setLoading(true);
  try {
    const value = await load();
    if (!latest()) return;
    list.holdsOrgData = true;
    set(shown(value));
  } catch (error) {
    if (!latest()) return;
    set({ [errorKey]: errorMessage(error) });
    reportUiError(errorLabel, error, { toast: false });
  } finally {
    if (latest()) {
      setLoading(false);
      set((s) => ({ answeredFor: { ...s.answeredFor, [list.key]: orgSlug } }));
    }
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
  answeredFor: { teams: null, teamProjects: null },

  fetchTeams: async (orgSlug) => {
    await loadOrganizationList(
      set,
      get,
      teamsList,
      orgSlug,
      {
        loadingKey: "fetchTeams",
        errorKey: "teamsError",
        errorLabel: "Failed to load teams",
        shown: (teams) => ({ teams, teamsOrgSlug: teamsList.holdsOrgData ? orgSlug : null }),
      },
      () => commands.teamList(orgSlug),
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
      get,
      teamProjectsList,
      orgSlug,
      {
        loadingKey: "fetchTeamProjects",
        errorKey: "teamProjectsError",
        errorLabel: "Failed to load team projects",
        shown: (teamProjects) => ({ teamProjects }),
      },
      () => commands.teamListMyProjects(orgSlug),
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
    leaveLists(get());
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
      answeredFor: { teams: null, teamProjects: null },
    });
  },
  resetAll: () => {
    forgetLists(get());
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
      answeredFor: { teams: null, teamProjects: null },
    });
  },
}));
