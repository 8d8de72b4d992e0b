// The dialog for a pinned Houdini build SideFX no longer lists: its groups and preselection, the
// read-only form for a team the user may not edit, and a confirmed replacement written to the
// project and prepared again.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { BuildUnavailableDialog } from "../../src/features/projects/launch/BuildUnavailableDialog";
import { replaceBuild, teamBuildDialog } from "../../src/features/projects/launch/build-unavailable";
import type { Team, TeamProject } from "../../src/lib/bindings";
import { useProjectsStore } from "../../src/stores/projects";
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
