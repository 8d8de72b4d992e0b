// The Projects tab across switches of scope: an organization shows its own lists as last loaded
// (or synced) when the user comes back, beside the failure when the service is down, and until
// its first answer it loads: it never invites the user to create a first project meanwhile.
import { act, cleanup, render, screen } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { ProjectsView } from "../../src/features/projects/ProjectsView";
import type { SharedProjectCache, TeamProject } from "../../src/lib/bindings";
import { useProjectsStore } from "../../src/stores/projects";
import { useScopeStore, type Scope } from "../../src/stores/scope";
import { useSyncStore } from "../../src/stores/sync";
import { useTeamsStore } from "../../src/stores/teams";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import { organization, team as teamRecord } from "./org-records";

const team = (slug: string) => teamRecord(slug, { role: "TEAM_ADMIN" });

const teamProject = (id: string, org: string): TeamProject =>
  ({ id, name: id, teamSlug: "fx", teamName: "Team fx", organizationSlug: org, packageIds: [] }) as unknown as TeamProject;

const kEmptyStates = ["No projects yet", "Create a team first", "No team access"];
const kDown = "Couldn't connect to server";

let bridge: FakeBridge;
// Every text the view put on the page, even for a render that the next one replaced at once.
let added: string[];
let observer: MutationObserver;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    .answer("get_projects", [])
    .answer("team_list", () => [team("fx")])
    .answer("team_list_my_projects", (args: Record<string, unknown>) => [teamProject(`${String(args.orgSlug)}-1`, String(args.orgSlug))])
    .install();
  useScopeStore.setState({ scope: { kind: "personal" }, organizations: [organization("acme"), organization("beta")] });
  added = [];
  observer = new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === "characterData") added.push(record.target.textContent ?? "");
      for (const node of record.addedNodes) added.push(node.textContent ?? "");
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
});
afterEach(() => {
  observer.disconnect();
  cleanup();
  uninstallBridge();
  useTeamsStore.getState().resetAll();
  useSyncStore.getState().resetAll();
  useProjectsStore.getState().reset();
  useScopeStore.setState({ scope: { kind: "personal" }, organizations: [] });
});

const switchTo = async (scope: Scope) => {
  added = [];
  act(() => useScopeStore.getState().setScope(scope));
  await act(flush);
};
const emptyStatesShown = () => kEmptyStates.filter((title) => added.some((text) => text.includes(title)));
const card = (id: string) => document.querySelector(`[data-project-card='${id}']`);

describe("coming back to an organization", () => {
  test("shows its team projects as last loaded beside the failure when the service is down", async () => {
    render(<ProjectsView />);
    await switchTo({ kind: "organization", slug: "acme" });
    expect(card("acme-1")).not.toBeNull();
    await switchTo({ kind: "personal" });
    expect(card("acme-1")).toBeNull();

    bridge.reject("team_list", kDown).reject("team_list_my_projects", kDown);
    await switchTo({ kind: "organization", slug: "acme" });
    expect(card("acme-1")).not.toBeNull();
    screen.getByText(`${kDown}. Showing the team projects as last synced.`);
    expect(emptyStatesShown()).toEqual([]);

    // Another organization never shows them: it has nothing to show but the failure.
    await switchTo({ kind: "organization", slug: "beta" });
    expect(card("acme-1")).toBeNull();
    screen.getByText(kDown);
    expect(emptyStatesShown()).toEqual([]);
  });

  test("a failure that ends its own sentence is not given a second full stop", async () => {
    const unreachable = "The Brackenfold service cannot be reached. Check your connection and try again.";
    render(<ProjectsView />);
    await switchTo({ kind: "organization", slug: "acme" });
    bridge.reject("team_list_my_projects", unreachable);
    await switchTo({ kind: "personal" });
    await switchTo({ kind: "organization", slug: "acme" });
    expect(card("acme-1")).not.toBeNull();
    screen.getByText(`${unreachable} Showing the team projects as last synced.`);
  });

  test("shows what its last sync cached when its list was never loaded", async () => {
    bridge.reject("team_list_my_projects", kDown);
    useSyncStore.setState({
      cachedProjects: [
        { ...teamProject("acme-cached", "acme"), cachedAt: "now" } as unknown as SharedProjectCache,
        { ...teamProject("beta-cached", "beta"), cachedAt: "now" } as unknown as SharedProjectCache,
      ],
    });
    render(<ProjectsView />);
    await switchTo({ kind: "organization", slug: "acme" });
    expect(card("acme-cached")).not.toBeNull();
    expect(card("beta-cached")).toBeNull();
    screen.getByText(`${kDown}. Showing the team projects as last synced.`);
  });
});

describe("switching into an organization", () => {
  // Every screen the view commits after the switch, even one that the next commit replaces before
  // a frame is painted.
  test.each([
    ["the personal scope emptied the lists", async () => undefined],
    [
      "only the Teams tab has loaded the teams",
      async () => {
        await useTeamsStore.getState().fetchTeams("acme");
      },
    ],
  ])("is shown loading, never empty, until its first answer, when %s", async (_, before) => {
    bridge.answer("team_list_my_projects", () => new Promise(() => undefined));
    const commits: string[] = [];
    render(
      <Profiler id="projects" onRender={() => commits.push(document.body.textContent ?? "")}>
        <ProjectsView />
      </Profiler>,
    );
    await act(flush);
    act(() => useScopeStore.getState().setScope({ kind: "organization", slug: "acme" }));
    await act(flush);
    act(() => useScopeStore.getState().setScope({ kind: "personal" }));
    await act(flush);
    await before();
    commits.length = 0;
    act(() => useScopeStore.getState().setScope({ kind: "organization", slug: "acme" }));
    await act(flush);
    expect(commits.filter((text) => kEmptyStates.some((title) => text.includes(title)))).toEqual([]);
    screen.getByRole("status", { name: "Loading projects" });
  });

  test("shows that its projects load, never an empty state, until the first answer", async () => {
    const pending: Array<(value: TeamProject[]) => void> = [];
    bridge.answer("team_list_my_projects", () => new Promise<TeamProject[]>((done) => pending.push(done)));
    render(<ProjectsView />);
    await switchTo({ kind: "organization", slug: "acme" });
    screen.getByRole("status", { name: "Loading projects" });
    expect(emptyStatesShown()).toEqual([]);

    // Back with its projects as last loaded: shown, and said to be loading still.
    pending.shift()!([teamProject("acme-1", "acme")]);
    await act(flush);
    await switchTo({ kind: "personal" });
    await switchTo({ kind: "organization", slug: "acme" });
    expect(card("acme-1")).not.toBeNull();
    screen.getByText("Loading team projects...");
    pending.shift()!([teamProject("acme-1", "acme")]);
    await act(flush);
    expect(screen.queryByText("Loading team projects...")).toBeNull();
    expect(emptyStatesShown()).toEqual([]);
  });

  test("shows the empty state once the organization answers that it has no projects", async () => {
    bridge.answer("team_list_my_projects", []);
    render(<ProjectsView />);
    await switchTo({ kind: "organization", slug: "acme" });
    screen.getByText("No projects yet");
  });
});
