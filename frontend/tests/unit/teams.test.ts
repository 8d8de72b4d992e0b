// The rules of teams and members, and the teams and sync stores' actions over the commands.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import {
  canEditTeam,
  filterMembers,
  filterTeams,
  mergeMembers,
  roleLabel,
  teamDeleteText,
} from "../../src/features/teams/team-rules";
import { draftChanges } from "../../src/stores/draft-changes";
import { discardFromCard, fixAndPublish, publishFromCard } from "../../src/features/projects/team/draft-flows";
import { deleteListedProject } from "../../src/features/projects/delete-project";
import { useToastStore } from "../../src/stores/toast";
import type { SharedProjectCache, Team, TeamMember, TeamProject } from "../../src/lib/bindings";
import { useScopeStore } from "../../src/stores/scope";
import { useSyncStore } from "../../src/stores/sync";
import { useTeamsStore } from "../../src/stores/teams";
import { team as teamRecord } from "./org-records";

const team = (slug: string, extra: Partial<Team> = {}): Team =>
  teamRecord(slug, { id: `id-${slug}`, name: slug.toUpperCase(), ...extra });
const member = (userId: string, extra: Partial<TeamMember> = {}): TeamMember => ({
  userId,
  email: `${userId}@x`,
  name: null,
  avatarUrl: null,
  role: "TEAM_MEMBER",
  joinedAt: null,
  ...extra,
});
const project = (id: string, teamSlug: string): TeamProject =>
  ({ id, name: id, teamSlug, sortOrder: null }) as unknown as TeamProject;

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge().answer("report_frontend_error", null).install();
});
afterEach(() => {
  uninstallBridge();
  useTeamsStore.getState().resetAll();
  useSyncStore.getState().resetAll();
  // A test that enters an organization leaves it: the lists refuse loads for any other one.
  useScopeStore.getState().reset();
  localStorage.clear();
});

describe("team rules", () => {
  test("roles, rights and texts", () => {
    expect(roleLabel("TEAM_ADMIN")).toBe("ADMIN");
    expect(roleLabel("OWNER")).toBe("OWNER");
    expect([
      canEditTeam(team("a"), "OWNER"),
      canEditTeam(team("a"), "ADMIN"),
      canEditTeam(team("a", { role: "TEAM_ADMIN" }), "MEMBER"),
      canEditTeam(team("a", { role: "TEAM_MEMBER" }), "MEMBER"),
      canEditTeam(team("a"), null),
    ]).toEqual([true, true, true, false, false]);
    expect(teamDeleteText("FX", 0)).toBe(
      "Are you sure you want to delete “FX”? This will remove all team members, and deleting the team cannot be undone.",
    );
    expect(teamDeleteText("FX", 1)).toContain(" The following project will be detached from the team");
    expect(teamDeleteText("FX", 1)).toContain("reassigns it to another team:");
    expect(teamDeleteText("FX", 2)).toContain("The following projects will be detached");
    expect(teamDeleteText("FX", 2)).toContain("reassigns them to another team:");
  });

  test("search, order and the merged member list", () => {
    const teams = [team("zeta"), team("alpha", { description: "Lighting crew" }), team("beta")];
    expect(filterTeams(teams, "").map((t) => t.slug)).toEqual(["alpha", "beta", "zeta"]);
    expect(filterTeams(teams, "LIGHT").map((t) => t.slug)).toEqual(["alpha"]);
    const merged = mergeMembers(
      [member("u1", { name: "Ada" }), member("u2")],
      [
        { userId: "u2", email: "u2@x", name: null, avatarUrl: null, organizationRole: "ADMIN", joinedAt: null },
        { userId: "u3", email: "cy@x", name: "Cy", avatarUrl: null, organizationRole: "MEMBER", joinedAt: null },
      ],
    );
    expect(merged.map((e) => `${e.kind}:${e.member.userId}`)).toEqual(["member:u1", "member:u2", "available:u3"]);
    expect(filterMembers(merged, "ada").map((e) => e.member.userId)).toEqual(["u1"]);
    expect(filterMembers(merged, "CY@").map((e) => e.member.userId)).toEqual(["u3"]);
  });
});

describe("teams store", () => {
  test("an organization's teams and projects never stand in for another's after a switch", async () => {
    // Each answer waits until the test releases it, so that answers can come in any order.
    const pending = new Map<string, (value: unknown) => void>();
    const held = (cmd: string) => (args: Record<string, unknown>) =>
      new Promise((done) => pending.set(`${cmd} ${String(args.orgSlug)}`, done));
    const release = async (key: string, value: unknown) => {
      pending.get(key)!(value);
      await flush();
    };
    bridge.answer("team_list", held("team_list")).answer("team_list_my_projects", held("team_list_my_projects"));
    const store = () => useTeamsStore.getState();
    const shown = () => [store().teams.map((t) => t.slug), store().teamProjects.map((p) => p.id)];

    void store().fetchTeams("a");
    void store().fetchTeamProjects("a");
    await release("team_list a", [team("a-fx")]);
    await release("team_list_my_projects a", [project("a-1", "a-fx")]);
    expect(shown()).toEqual([["a-fx"], ["a-1"]]);

    // To b and straight back to a: nothing of a while b loads, a's own lists as last loaded while
    // a loads again, and b's late answers are dropped.
    void store().fetchTeams("b");
    void store().fetchTeamProjects("b");
    expect(shown()).toEqual([[], []]);
    expect(store().teamsOrgSlug).toBeNull();
    void store().fetchTeams("a");
    void store().fetchTeamProjects("a");
    expect(shown()).toEqual([["a-fx"], ["a-1"]]);
    expect(store().teamsOrgSlug).toBe("a");
    await release("team_list_my_projects b", [project("b-1", "b-fx")]);
    await release("team_list b", [team("b-fx")]);
    expect(shown()).toEqual([["a-fx"], ["a-1"]]);
    expect(store().loading).toMatchObject({ fetchTeams: true, fetchTeamProjects: true });
    await release("team_list a", [team("a-fx2")]);
    await release("team_list_my_projects a", [project("a-2", "a-fx2")]);
    expect(shown()).toEqual([["a-fx2"], ["a-2"]]);
    expect(store().loading).toMatchObject({ fetchTeams: false, fetchTeamProjects: false });

    // A reload for an organization other than the one shown (a publish that ends after a switch)
    // is not made.
    useScopeStore.setState({ scope: { kind: "organization", slug: "a" } });
    try {
      await store().fetchTeamProjects("b");
      expect(bridge.called("team_list_my_projects").map((c) => c.args.orgSlug)).toEqual(["a", "b", "a"]);
      expect(shown()).toEqual([["a-fx2"], ["a-2"]]);
    } finally {
      useScopeStore.setState({ scope: { kind: "personal" } });
    }
  });

  test("an organization left for the personal scope shows its lists as last loaded when the user comes back", async () => {
    const store = () => useTeamsStore.getState();
    const shown = () => [store().teams.map((t) => t.slug), store().teamProjects.map((p) => p.id)];
    bridge.answer("team_list", [team("fx")]).answer("team_list_my_projects", [project("p1", "fx")]);
    await Promise.all([store().fetchTeams("acme"), store().fetchTeamProjects("acme")]);
    expect(store().answeredFor).toEqual({ teams: "acme", teamProjects: "acme" });
    // A team created and a project deleted while there are part of what was last shown.
    bridge.answer("team_create", team("lighting")).answer("team_delete_project", null);
    await store().createTeam("acme", { name: "Lighting", description: null, isPrivate: false });
    await store().deleteTeamProject("acme", "fx", "p1");

    store().reset();
    expect(shown()).toEqual([[], []]);
    expect(store().answeredFor).toEqual({ teams: null, teamProjects: null });

    // Back while the service is down: still shown, beside the failure, once the answers are in.
    bridge
      .reject("team_list", "Couldn't connect to server")
      .reject("team_list_my_projects", "Couldn't connect to server");
    const teams = store().fetchTeams("acme");
    const projects = store().fetchTeamProjects("acme");
    expect(shown()).toEqual([["fx", "lighting"], []]);
    expect(store().teamsOrgSlug).toBe("acme");
    expect(store().answeredFor).toEqual({ teams: null, teamProjects: null });
    await Promise.all([teams, projects]);
    expect(shown()).toEqual([["fx", "lighting"], []]);
    expect([store().teamsError, store().teamProjectsError]).toEqual([
      "Couldn't connect to server",
      "Couldn't connect to server",
    ]);
    expect(store().answeredFor).toEqual({ teams: "acme", teamProjects: "acme" });

    // Another organization has nothing of it, and a sign-out forgets it.
    void store().fetchTeams("beta");
    expect(store().teams).toEqual([]);
    store().resetAll();
    void store().fetchTeams("acme");
    expect(store().teams).toEqual([]);
    expect(store().teamsOrgSlug).toBeNull();
  });

  test("removing a member puts them among the available ones as MEMBER, then reloads", async () => {
    bridge.answer("team_remove_member", null).answer("team_list_members", () => new Promise(() => undefined));
    useTeamsStore.setState({ teamMembers: { fx: [member("u1"), member("u2")] }, availableTeamMembers: { fx: [] } });
    void useTeamsStore.getState().removeTeamMember("acme", "fx", "u2");
    await flush();
    expect(useTeamsStore.getState().teamMembers.fx.map((m) => m.userId)).toEqual(["u1"]);
    expect(useTeamsStore.getState().availableTeamMembers.fx).toEqual([
      { userId: "u2", email: "u2@x", name: null, avatarUrl: null, organizationRole: "MEMBER", joinedAt: null },
    ]);
    expect(bridge.called("team_list_members")).toHaveLength(1);
  });

  test("a reorder is sent once per team, and a failure restores the order", async () => {
    useTeamsStore.setState({ teamProjects: [project("a", "fx"), project("b", "fx"), project("c", "lighting")] });
    bridge.answer("team_reorder_projects", null);
    await useTeamsStore.getState().reorderTeamProjects("acme", ["c", "b", "a", "ghost"]);
    expect(bridge.called("team_reorder_projects").map((c) => c.args)).toEqual([
      { orgSlug: "acme", teamSlug: "lighting", orderedIds: ["c"] },
      { orgSlug: "acme", teamSlug: "fx", orderedIds: ["b", "a"] },
    ]);
    expect(useTeamsStore.getState().teamProjects.map((p) => [p.id, p.sortOrder])).toEqual([
      ["a", 2],
      ["b", 1],
      ["c", 0],
    ]);
    const before = useTeamsStore.getState().teamProjects;
    bridge.reject("team_reorder_projects", { code: "api_error", message: "admins only" });
    await useTeamsStore.getState().reorderTeamProjects("acme", ["a", "b"]);
    expect(useTeamsStore.getState().teamProjects).toBe(before);
    expect(bridge.called("report_frontend_error").at(-1)?.args).toMatchObject({
      error: { title: "Failed to reorder team projects" },
    });
  });

  test("publishing sends the draft under the team's name and drops it", async () => {
    useTeamsStore.setState({
      teams: [team("fx", { name: "Effects" })],
      teamProjects: [project("p1", "fx")],
      teamProjectDrafts: {
        p1: { projectId: "p1", orgSlug: "acme", teamSlug: "fx", data: { name: "New" }, updatedAt: "now" },
      },
    });
    bridge
      .answer("team_update_project", (args: Record<string, unknown>) => ({
        ...project("p1", "fx"),
        name: (args.request as { name: string }).name,
      }))
      .answer("team_project_draft_delete", null);
    expect(await useTeamsStore.getState().publishProject("acme", "p1", null)).toBeUndefined();
    const published = await useTeamsStore.getState().publishProject("acme", "p1", "fx");
    expect(published?.name).toBe("New");
    expect(bridge.called("team_update_project")[0].args).toEqual({
      orgSlug: "acme",
      teamSlug: "fx",
      teamName: "Effects",
      projectId: "p1",
      request: { name: "New" },
    });
    expect(useTeamsStore.getState().teamProjectDrafts).toEqual({});
    expect(useTeamsStore.getState().teamProjects[0].name).toBe("New");
  });
});

describe("a card's draft", () => {
  const draft = { projectId: "p1", orgSlug: "acme", teamSlug: "fx", data: { name: "New" }, updatedAt: "now" };
  const lastToast = () => useToastStore.getState().current?.message;

  test("publishing tells the user and reloads the projects; a refusal keeps the draft", async () => {
    useTeamsStore.setState({ teamProjects: [project("p1", "fx")], teamProjectDrafts: { p1: draft } });
    bridge
      .reject("team_update_project", { code: "api_error", message: "Forbidden", status: 403, details: null })
      .answer("team_list_my_projects", []);
    await publishFromCard("acme", project("p1", "fx"), true, () => undefined);
    expect(lastToast()).toBe("Publish failed");
    expect(useTeamsStore.getState().teamProjectDrafts.p1).toBeDefined();
    expect(bridge.called("team_list_my_projects")).toHaveLength(0);

    bridge
      .answer("team_update_project", () => ({ ...project("p1", "fx"), name: "New" }))
      .answer("team_project_draft_delete", null);
    await publishFromCard("acme", project("p1", "fx"), true, () => undefined);
    expect(lastToast()).toBe("Project published");
    expect(bridge.called("team_list_my_projects")).toHaveLength(1);
    expect(useTeamsStore.getState().teamProjectDrafts).toEqual({});
  });

  test("a refusal for packages opens the fix for a team editor and names the blockers otherwise", async () => {
    useTeamsStore.setState({ teamProjectDrafts: { p1: draft } });
    useToastStore.setState({ current: null });
    const blockers = [
      { slug: "studio/gone", path: "studio/gone@1.0", reason: "ARCHIVED" },
      { slug: null, path: "studio/gone@1.0", reason: "ARCHIVED" },
      { slug: null, path: "studio/draft@2.0", reason: "NOT_PUBLISHED" },
    ];
    const refusal = { code: "api_error", message: "", status: 422, details: { kind: "package_not_publishable", blockers } };
    bridge.reject("team_update_project", refusal);
    const blocked: unknown[] = [];
    await publishFromCard("acme", project("p1", "fx"), true, (b) => blocked.push(b));
    expect(blocked).toEqual([
      {
        orgSlug: "acme",
        project: project("p1", "fx"),
        issues: [
          { source: "server", slug: "studio/gone", pinnedVersion: null, latestVersion: null, reason: "ARCHIVED" },
          { source: "server", slug: "studio/draft", pinnedVersion: null, latestVersion: null, reason: "NOT_PUBLISHED" },
        ],
      },
    ]);
    expect(useToastStore.getState().current).toBeNull();

    // Someone who may not edit the team only learns what blocks it.
    await publishFromCard("acme", { ...project("p1", "fx"), name: "Hero" }, false, (b) => blocked.push(b));
    expect(blocked).toHaveLength(1);
    expect(lastToast()).toBe('Cannot publish "Hero"');
    expect(useToastStore.getState().current?.description).toBe(
      "studio/gone has been archived; studio/gone@1.0 has been archived; studio/draft@2.0 is not published (still draft).",
    );
  });

  test("fixing the refused packages saves them into the draft and publishes it", async () => {
    const published = { ...project("p1", "fx"), packageIds: ["a/gone@1", "b/ok@2", "c/old@1"], disabledPackageIds: ["b/ok"] };
    useTeamsStore.setState({ teamProjects: [published], teamProjectDrafts: { p1: draft } });
    bridge
      .answer("team_project_draft_save", (args: Record<string, unknown>) => ({ ...draft, data: args.data }))
      .answer("team_update_project", (args: Record<string, unknown>) => ({ ...published, ...(args.request as object) }))
      .answer("team_project_draft_delete", null)
      .answer("team_list_my_projects", []);
    await fixAndPublish({ orgSlug: "acme", project: published, issues: [] }, {
      "a/gone": { kind: "remove" },
      "c/old": { kind: "upgrade", version: "3" },
    });
    const sent = bridge.called("team_update_project")[0]?.args.request;
    expect(sent).toEqual({ name: "New", packageIds: ["b/ok@2", "c/old@3"], disabledPackageIds: ["b/ok"] });
    expect(lastToast()).toBe("Project published");
    expect(useToastStore.getState().current?.description).toBe("Removed 1 package, updated 1");
    expect(useTeamsStore.getState().teamProjectDrafts).toEqual({});
    expect(bridge.called("team_list_my_projects")).toHaveLength(1);
  });

  test("discarding names the project, and a failure is reported", async () => {
    useTeamsStore.setState({ teamProjectDrafts: { p1: draft } });
    bridge.reject("team_project_draft_delete", { code: "database_error", message: "locked", status: null, details: null });
    await discardFromCard({ ...project("p1", "fx"), name: "Hero" });
    expect(lastToast()).toBe("Failed to discard unpublished changes");
    bridge.answer("team_project_draft_delete", null);
    await discardFromCard({ ...project("p1", "fx"), name: "Hero" });
    expect(lastToast()).toBe('Discarded unpublished changes to "Hero"');
    expect(useTeamsStore.getState().teamProjectDrafts).toEqual({});
  });
});

describe("a team project whose record lacks its team's slug", () => {
  const draft = { projectId: "p1", orgSlug: "acme", teamSlug: "fx", data: { name: "New" }, updatedAt: "now" };
  const orphan = { ...project("p1", "fx"), teamSlug: null, teamName: "FX", name: "Hero" } as TeamProject;
  const lastToast = () => useToastStore.getState().current;

  test("is deleted through the team of its name, and never as a personal project", async () => {
    bridge.answer("team_delete_project", null).answer("delete_project", null);
    useTeamsStore.setState({ teamProjects: [orphan] });
    await deleteListedProject({ kind: "team", project: orphan }, "acme", [team("fx")]);
    expect(bridge.called("team_delete_project")[0]?.args).toEqual({ orgSlug: "acme", teamSlug: "fx", projectId: "p1" });
    expect(lastToast()?.message).toBe("Team project deleted");

    // No loaded team of that name: refused, with nothing deleted anywhere.
    await deleteListedProject({ kind: "team", project: orphan }, "acme", []);
    expect(lastToast()?.message).toBe("Failed to delete team project");
    expect(lastToast()?.description).toContain("missing teamSlug");
    expect(bridge.called("team_delete_project")).toHaveLength(1);
    expect(bridge.called("delete_project")).toHaveLength(0);
  });

  test("is never reported published when nothing was", async () => {
    useTeamsStore.setState({ teamProjects: [orphan], teamProjectDrafts: { p1: draft } });
    await publishFromCard("acme", orphan, true, () => undefined);
    expect(lastToast()?.message).toBe("Publish failed");
    expect(lastToast()?.description).toContain("missing teamSlug");
    expect(useTeamsStore.getState().teamProjectDrafts.p1).toBeDefined();

    // With its team but no draft left to publish.
    useTeamsStore.setState({ teamProjectDrafts: {} });
    await publishFromCard("acme", project("p1", "fx"), true, () => undefined);
    expect(lastToast()?.message).toBe("Publish failed");
    expect(bridge.called("team_update_project")).toHaveLength(0);
  });
});

describe("sync store", () => {
  test("each organization's last sync is kept across scope switches, until sign-out", async () => {
    const cached = (id: string, organizationSlug: string) => ({ id, organizationSlug }) as unknown as SharedProjectCache;
    const synced: Record<string, SharedProjectCache[]> = {
      acme: [cached("a1", "acme")],
      beta: [cached("b1", "beta"), cached("b2", "beta")],
    };
    bridge.answer("sync_shared_projects", (args: Record<string, unknown>) => ({
      projects: synced[String(args.orgSlug)],
      updatedIds: [],
    }));
    const ids = () => useSyncStore.getState().cachedProjects.map((c) => c.id).sort();
    await useSyncStore.getState().syncSharedProjects("acme");
    useSyncStore.getState().reset();
    await useSyncStore.getState().syncSharedProjects("beta");
    expect(ids()).toEqual(["a1", "b1", "b2"]);
    // A later sync of an organization replaces only that organization's entries.
    synced.acme = [cached("a2", "acme")];
    await useSyncStore.getState().syncSharedProjects("acme");
    useSyncStore.getState().reset();
    expect(ids()).toEqual(["a2", "b1", "b2"]);
    useSyncStore.getState().resetAll();
    expect(ids()).toEqual([]);
  });

  test("the events refresh the organization's projects and record package states", async () => {
    useScopeStore.setState({ scope: { kind: "organization", slug: "acme" } });
    bridge.answer("team_list_my_projects", [project("p1", "fx")]);
    const drop = await useSyncStore.getState().initEventListeners();
    bridge.emit("shared-project-updated-event", { projectIds: ["p1"], orgSlug: "other" });
    await flush();
    expect(bridge.called("team_list_my_projects")).toHaveLength(0);
    bridge.emit("shared-project-updated-event", { projectIds: ["p1"], orgSlug: "acme" });
    bridge.emit("package-sync-progress-event", { projectId: "p1", status: "changed", message: "Packages changed" });
    await flush();
    expect(bridge.called("team_list_my_projects")).toHaveLength(1);
    expect(useSyncStore.getState().packageSyncStatus).toEqual({ p1: { status: "changed", message: "Packages changed" } });
    drop();
    await flush();
    expect(bridge.listenerCount("package-sync-progress-event")).toBe(0);
  });
});

describe("draft changes", () => {
  const published = {
    ...project("p1", "fx"),
    name: "Hero",
    description: null,
    houdiniVersion: "20.5.410",
    packageIds: ["a/b", "c/d"],
    disabledPackageIds: ["c/d"],
    envVars: { X: "1" },
    envVarMethods: null,
    bannerUrl: null,
    includeDefaultPackage: null,
  } as unknown as TeamProject;
  test.each([
    [{}, []],
    [{ name: "Hero", description: "", bannerUrl: "", includeDefaultPackage: true }, []],
    [{ name: "Villain", description: "x" }, ["name", "description"]],
    [{ packageIds: ["c/d", "a/b"] }, ["packages"]],
    [{ disabledPackageIds: ["c/d", "c/d"] }, []],
    [{ envVarMethods: { X: "set" } }, []],
    [{ envVarMethods: { X: "append" } }, ["environment"]],
    [{ envVars: {} }, ["environment"]],
    [
      { splashUrl: "s", houdiniVersion: "21.0.1", includeDefaultPackage: false, disabledEnvVars: ["X"] },
      ["Houdini version", "splash", "default package", "disabled env vars"],
    ],
  ])("%j changes %j", (data, labels) => {
    expect(draftChanges(data as never, published)).toEqual(labels);
  });
});
