// The dialog for a pinned Houdini build SideFX no longer lists: its groups and preselection, the
// read-only form for a team the user may not edit, and a confirmed replacement written to the
// project (a team project's to the service and to a draft that pins a build) and prepared again;
// and a team card's readiness by the build it would launch.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { BuildUnavailableDialog } from "../../src/features/projects/launch/BuildUnavailableDialog";
import {
  replaceBuild,
  teamBuildDialog,
  useBuildUnavailableStore,
} from "../../src/features/projects/launch/build-unavailable";
import { prepareTeamProject } from "../../src/features/projects/launch/use-launch-actions";
import { isProjectReady } from "../../src/features/projects/project-list";
import { teamLaunchTarget } from "../../src/features/projects/team/team-launch";
import type { HoudiniInstallation, Organization, Team, TeamProject } from "../../src/lib/bindings";
import { useProjectsStore } from "../../src/stores/projects";
import { useScopeStore } from "../../src/stores/scope";
import { useTeamsStore } from "../../src/stores/teams";
import { useToastStore } from "../../src/stores/toast";
import { FakeBridge, uninstallBridge } from "./fake-bridge";

afterEach(() => {
  cleanup();
  uninstallBridge();
});

const build = (number: string, release: string) => ({ build: number, date: `2025-01-${number.slice(-2)}`, release, status: "good" });
const builds = [build("415", "daily"), build("410", "gold"), build("412", "gold"), build("400", "beta")];

function dialog(props: Partial<Parameters<typeof BuildUnavailableDialog>[0]> = {}) {
  const onConfirm = vi.fn(async () => undefined);
  const onOpenChange = vi.fn();
  render(
    <BuildUnavailableDialog
      open
      onOpenChange={onOpenChange}
      projectName="Forest"
      requestedVersion="20.5.300"
      availableBuilds={builds}
      mode="editable"
      onConfirm={onConfirm}
      {...props}
    />,
  );
  return { onConfirm, onOpenChange };
}

test("gold builds come first and the first of them is chosen; other kinds are not listed", async () => {
  const { onConfirm, onOpenChange } = dialog();
  expect(screen.getByText("Forest pins Houdini 20.5.300, which SideFX no longer lists. Pick a replacement to update the project and retry preparation.")).toBeTruthy();
  const gold = screen.getByRole("radiogroup", { name: "Production (gold)" });
  expect([...gold.querySelectorAll("[data-build]")].map((b) => b.getAttribute("data-build"))).toEqual(["410", "412"]);
  expect(screen.getByRole("radiogroup", { name: "Daily" }).textContent).toContain("daily");
  expect(document.querySelector('[data-build="400"]')).toBeNull();
  expect(screen.getByRole("radio", { checked: true }).getAttribute("data-build")).toBe("410");

  fireEvent.click(document.querySelector('[data-build="415"]')!);
  fireEvent.click(screen.getByRole("button", { name: "Update and retry" }));
  await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
  expect(onConfirm).toHaveBeenCalledWith(builds[0]);
});

test("read-only asks the owner and offers only Close; an empty series cannot be confirmed", () => {
  dialog({ mode: "readOnly", ownerLabel: "Lighting" });
  expect(screen.getByText(/Ask Lighting to update the project to one of the builds below\.$/)).toBeTruthy();
  const labels = screen.getAllByRole("button").map((b) => b.textContent);
  expect(labels).toContain("Close");
  expect(labels).not.toContain("Cancel");
  expect(labels).not.toContain("Update and retry");
  expect((document.querySelector('[data-build="410"]') as HTMLButtonElement).disabled).toBe(true);
  cleanup();

  dialog({ availableBuilds: [] });
  expect(screen.getByText(/SideFX returned no builds for this Houdini series\./)).toBeTruthy();
  expect((screen.getByRole("button", { name: "Update and retry" }) as HTMLButtonElement).disabled).toBe(true);
});

test("a team project's dialog is editable only for those who may edit its team", () => {
  const project = { id: "t1", teamName: "Lighting" } as TeamProject;
  const teams = [{ slug: "light", name: "Lighting", role: "MEMBER" }] as Team[];
  expect(teamBuildDialog(project, teams, "MEMBER")).toEqual({ mode: "readOnly", ownerLabel: "Lighting" });
  expect(teamBuildDialog(project, teams, "ADMIN")).toEqual({ mode: "editable", teamSlug: "light" });
  expect(teamBuildDialog({ ...project, teamName: "" }, teams, "MEMBER")).toEqual({ mode: "readOnly", ownerLabel: "Team" });
});

test("a replacement build is written to the project, which is prepared again", async () => {
  const bridge = new FakeBridge()
    .answer("update_project", (args: { request: { id: string; houdiniVersion: string } }) => ({
      id: args.request.id,
      name: "Forest",
      houdiniVersion: args.request.houdiniVersion,
    }))
    .answer("sync_push_projects", [])
    .answer("prepare_project", null)
    .answer("discover_houdini_installations", [])
    .install();
  useProjectsStore.setState({ projects: [] });
  await replaceBuild(
    {
      projectId: "p1",
      projectName: "Forest",
      details: { kind: "houdini_build_unavailable", requestedVersion: "20.5.300", versionKey: "20.5", availableBuilds: builds },
      mode: "editable",
    },
    builds[1],
  );
  const update = bridge.called("update_project")[0].args as { request: Record<string, unknown> };
  expect(update.request).toMatchObject({ id: "p1", houdiniVersion: "20.5.410", name: null, packageIds: null });
  expect(bridge.called("prepare_project").map((c) => c.args)).toEqual([{ projectId: "p1" }]);
  expect(useToastStore.getState().current).toMatchObject({
    message: "Project prepared",
    description: "Updated to Houdini 20.5.410",
  });
});

const retired = {
  kind: "houdini_build_unavailable" as const,
  requestedVersion: "20.5.300",
  versionKey: "20.5",
  availableBuilds: builds,
};
const teamProject = { id: "t1", name: "Smoke", teamName: "Lighting", teamSlug: "light" } as TeamProject;

test("a team project on a retired build opens the dialog its team allows, editable with where to write", async () => {
  new FakeBridge()
    .reject("prepare_project", { code: "api_error", message: "gone", status: null, details: retired })
    .install();
  const editable = { mode: "editable", ownerLabel: undefined, team: { orgSlug: "acme", teamSlug: "light" } };
  // Organization role, team role, and the dialog that opens.
  const cases: Array<[string, string, object]> = [
    ["MEMBER", "TEAM_ADMIN", editable],
    ["ADMIN", "MEMBER", editable],
    ["MEMBER", "MEMBER", { mode: "readOnly", ownerLabel: "Lighting", team: undefined }],
  ];
  for (const [orgRole, teamRole, expected] of cases) {
    useBuildUnavailableStore.getState().close();
    const teams = [{ slug: "light", name: "Lighting", role: teamRole }] as Team[];
    useTeamsStore.setState({ teams, teamsOrgSlug: "acme" });
    useScopeStore.setState({ organizations: [{ slug: "acme", role: orgRole } as Organization] });
    await prepareTeamProject("acme", teamProject);
    expect(useBuildUnavailableStore.getState().request).toEqual({
      projectId: "t1",
      projectName: "Smoke",
      details: retired,
      ...expected,
    });
  }
  expect(useProjectsStore.getState().activePreparation).toBeNull();
});

test("a press made while another organization's teams are loaded reads the project's own teams", async () => {
  // Just after a switch of organization the store still holds the last one's teams.
  const bridge = new FakeBridge()
    .reject("prepare_project", { code: "api_error", message: "gone", status: null, details: retired })
    .answer("team_list", [{ slug: "light", name: "Lighting", role: "TEAM_ADMIN" }])
    .install();
  useBuildUnavailableStore.getState().close();
  useTeamsStore.setState({ teams: [{ slug: "light", name: "Lighting", role: "MEMBER" } as Team], teamsOrgSlug: "beta" });
  useScopeStore.setState({ organizations: [{ slug: "acme", role: "MEMBER" } as Organization] });
  await prepareTeamProject("acme", teamProject);
  expect(bridge.called("team_list").map((c) => c.args)).toEqual([{ orgSlug: "acme" }]);
  expect(useBuildUnavailableStore.getState().request).toMatchObject({
    mode: "editable",
    team: { orgSlug: "acme", teamSlug: "light" },
  });
});

test("a team project's replacement goes to the service and into a draft pinning a version, then it is prepared", async () => {
  const bridge = new FakeBridge()
    .answer("team_update_project", (args: { request: { houdiniVersion: string } }) => ({
      ...teamProject,
      houdiniVersion: args.request.houdiniVersion,
    }))
    .answer("team_project_draft_save", (args: Record<string, unknown>) => ({ ...args, updatedAt: "now" }))
    .answer("prepare_project", null)
    .answer("discover_houdini_installations", [])
    .install();
  useTeamsStore.setState({
    teams: [{ slug: "light", name: "Lighting" } as Team],
    teamProjects: [teamProject],
    teamProjectDrafts: {
      t1: {
        projectId: "t1",
        orgSlug: "acme",
        teamSlug: "light",
        data: { name: "Smoke 2", houdiniVersion: "20.5.300" },
        updatedAt: "x",
      },
    },
  });
  const request = {
    projectId: "t1",
    projectName: "Smoke",
    details: retired,
    mode: "editable" as const,
    team: { orgSlug: "acme", teamSlug: "light" },
  };
  await replaceBuild(request, builds[1]);
  expect(bridge.called("team_update_project")[0].args).toMatchObject({
    orgSlug: "acme",
    teamSlug: "light",
    projectId: "t1",
    request: { houdiniVersion: "20.5.410" },
  });
  expect(bridge.called("team_project_draft_save")[0].args).toMatchObject({
    projectId: "t1",
    data: { name: "Smoke 2", houdiniVersion: "20.5.410" },
  });
  expect(bridge.calls.map((c) => c.cmd).filter((c) => c !== "plugin:event|listen")).toEqual([
    "team_update_project",
    "team_project_draft_save",
    "prepare_project",
    "discover_houdini_installations",
  ]);
  expect(useToastStore.getState().current).toMatchObject({
    message: "Project prepared",
    description: "Updated to Houdini 20.5.410",
  });

  // A draft that leaves the version alone is not touched; a read-only dialog writes nothing.
  bridge.calls = [];
  useTeamsStore.setState({
    teamProjectDrafts: {
      t1: { projectId: "t1", orgSlug: "acme", teamSlug: "light", data: { name: "Smoke 2" }, updatedAt: "x" },
    },
  });
  await replaceBuild(request, builds[1]);
  expect(bridge.called("team_project_draft_save")).toHaveLength(0);
  bridge.calls = [];
  await replaceBuild({ ...request, mode: "readOnly", team: undefined }, builds[1]);
  expect(bridge.calls).toHaveLength(0);
});

test("a team project is ready by the build its draft pins, as it would be launched", () => {
  const installed = [{ version: "20.5.410", isValid: true }] as HoudiniInstallation[];
  const published = { ...teamProject, houdiniVersion: "20.5.410", houdiniPath: null, packageIds: ["a/b"] };
  expect(isProjectReady(teamLaunchTarget(published, undefined), installed)).toBe(true);
  const moved = teamLaunchTarget(published, { houdiniVersion: "21.0.440", packageIds: ["a/b", "c/d"] });
  expect(isProjectReady(moved, installed)).toBe(false);
  expect(moved.packageIds).toEqual(["a/b", "c/d"]);
  expect(isProjectReady(teamLaunchTarget(published, { name: "Renamed" }), installed)).toBe(true);
});
