// The project editor as the user meets it, over a scripted bridge: opening saves nothing, the
// "Team" field sends a new project to the chosen team, and packages removed through "Review and
// fix" take their variables with them even when the editor closes at once, and a name typed before
// the package check has ended is saved all the same.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { ProjectEditor } from "../../src/features/projects/editor/ProjectEditor";
import type { EditorTarget } from "../../src/features/projects/editor/project-form";
import type { HoudiniInstallation, Project, Team, TeamProject } from "../../src/lib/bindings";
import { useHoudiniStore } from "../../src/stores/houdini";
import { useProjectsStore } from "../../src/stores/projects";
import { useScopeStore } from "../../src/stores/scope";
import { useTeamsStore } from "../../src/stores/teams";
import { useToastStore } from "../../src/stores/toast";
import { FakeBridge, uninstallBridge } from "./fake-bridge";
import { scaled } from "./time-scale";

const installed = (version: string): HoudiniInstallation => ({
  version,
  path: `/opt/hfs${version}`,
  buildNumber: version.split(".")[2] ?? "",
  platform: "linux",
  isValid: true,
  managed: false,
  symbolsPresent: null,
});

// SideFX lists builds 410 (production) of 20.5 and 440 of 21.0.
const kBuilds = {
  versions: {
    "20.5": { pythonVersion: null, builds: [{ build: "410", date: "2024-01-01", release: "gold", status: "good" }] },
    "21.0": { pythonVersion: null, builds: [{ build: "440", date: "2024-06-01", release: "gold", status: "good" }] },
  },
  platform: "linux",
  cachedAt: "2024-06-01T00:00:00Z",
};

const personal = (extra: Partial<Project> = {}) =>
  ({
    id: "p1",
    name: "Forest",
    description: null,
    houdiniVersion: "20.5",
    houdiniPath: null,
    envVars: {},
    envVarMethods: {},
    packageIds: [],
    bannerUrl: null,
    splashUrl: null,
    organizationSlug: null,
    includeDefaultPackage: true,
    ...extra,
  }) as unknown as Project;

const team = (slug: string, name: string, role: string | null) => ({ slug, name, role }) as unknown as Team;

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    .answer("discover_houdini_installations", [installed("20.5.300")])
    .answer("sidefx_list_builds", kBuilds)
    .answer("list_dev_packages", [])
    .answer("list_local_packages", [])
    .answer("user_get_library", [])
    .answer("zel_discover_packages", { envVars: [], hooks: {} })
    .answer("verify_project_packages", { issues: [] })
    .answer("update_project", (args: Record<string, unknown>) => args.request)
    .answer("sync_push_projects", [])
    .install();
  useHoudiniStore.setState({ versionsFetchedAt: null, apiBuilds: null, versions: [], buildsByVersion: {} });
});
afterEach(() => {
  cleanup();
  uninstallBridge();
  useTeamsStore.getState().resetAll();
  useScopeStore.setState({ scope: { kind: "personal" }, organizations: [] });
  useProjectsStore.getState().reset();
  localStorage.clear();
});

function openEditor(target: EditorTarget) {
  const onClose = vi.fn();
  render(
    <ProjectEditor target={target} onClose={onClose} />,
  );
  return onClose;
}

async function closeEditor(onClose: ReturnType<typeof vi.fn>) {
  fireEvent.click(screen.getByRole("button", { name: "Back to projects" }));
  await waitFor(() => expect(onClose).toHaveBeenCalled());
}

const teamTarget = {
  mode: "edit-team",
  project: { ...personal(), teamSlug: "fx", teamName: "Effects" } as unknown as TeamProject,
  orgSlug: "acme",
} as EditorTarget;

describe("opening a project", () => {
  // SideFX's default is 410, and 20.5.300 is installed here: a personal project takes the build
  // installed here, a team project, which every member's machine shares, SideFX's default.
  test.each([
    ["a personal project", { mode: "edit", project: personal() } as EditorTarget, "update_project", "300"],
    ["a team project", teamTarget, "team_project_draft_save", "410"],
  ])("%s on a version without its build is shown with a build and saved never", async (_, target, save, build) => {
    bridge.answer("team_project_draft_save", null);
    const onClose = openEditor(target);
    await waitFor(() =>
      expect(screen.getByRole<HTMLSelectElement>("combobox", { name: "Houdini build" }).value).toBe(build),
    );
    await closeEditor(onClose);
    expect(bridge.called(save)).toHaveLength(0);
  });

  test("a rename of a team project never saves this machine's installed build into the draft", async () => {
    bridge.answer("team_project_draft_save", null);
    const onClose = openEditor(teamTarget);
    await waitFor(() => expect(useHoudiniStore.getState().installationsScannedAt).not.toBeNull());
    fireEvent.change(screen.getByPlaceholderText<HTMLInputElement>("My Project"), { target: { value: "Forest at Night" } });
    await closeEditor(onClose);
    const saves = bridge.called("team_project_draft_save");
    expect(saves.length).toBeGreaterThan(0);
    for (const saved of saves) expect(JSON.stringify(saved.args)).not.toContain("20.5.300");
  });

  test("a build SideFX does not offer is not offered for install", async () => {
    const onClose = openEditor({ mode: "edit", project: personal({ houdiniVersion: "20.5.350" }) } as EditorTarget);
    await waitFor(() => expect(screen.getByTestId("houdini-not-installed").textContent).toContain("SideFX offers no download"));
    expect(screen.queryByRole("button", { name: "Install" })).toBeNull();
    await closeEditor(onClose);
    cleanup();

    const listed = openEditor({ mode: "edit", project: personal({ houdiniVersion: "20.5.410" }) } as EditorTarget);
    await waitFor(() => expect(screen.getByRole("button", { name: "Install" })).toBeTruthy());
    expect(screen.getByTestId("houdini-not-installed").textContent).toBe("Houdini 20.5.410 isn't installed on this machine.Install");
    await closeEditor(listed);
  });

  test("a rename of a ready project on a version without its build keeps the installed build", async () => {
    // The scan answers after the SideFX list, so the catalogue first knows only 410.
    let scan = (_: HoudiniInstallation[]) => undefined as void;
    bridge.answer("discover_houdini_installations", () => new Promise((resolve) => (scan = resolve)));
    useHoudiniStore.setState({ installations: [], installationsScannedAt: null, scanAttemptedAt: null, failedScans: 0 });
    const onClose = openEditor({ mode: "edit", project: personal() } as EditorTarget);
    await waitFor(() => expect(useHoudiniStore.getState().apiBuilds).not.toBeNull());
    scan([installed("20.5.300")]);
    const name = screen.getByPlaceholderText<HTMLInputElement>("My Project");
    await waitFor(() =>
      expect(screen.getByRole<HTMLSelectElement>("combobox", { name: "Houdini build" }).value).toBe("300"),
    );
    fireEvent.change(name, { target: { value: "Forest at Night" } });
    await closeEditor(onClose);
    const saves = bridge.called("update_project");
    expect(saves).toHaveLength(1);
    expect((saves[0].args as { request: Project }).request).toMatchObject({
      name: "Forest at Night",
      houdiniVersion: "20.5.300",
    });
  });
});

describe("typing before the package check has ended", () => {
  test("the typed name is saved when the editor closes", async () => {
    // The check never answers (a registry that is down and slow to say so).
    bridge.answer("zel_discover_packages", () => new Promise(() => undefined));
    const onClose = openEditor({ mode: "edit", project: personal({ packageIds: ["pyro-tools@1.0.0"] }) } as EditorTarget);
    const name = screen.getByPlaceholderText<HTMLInputElement>("My Project");
    await waitFor(() => expect(name.value).toBe("Forest"));
    fireEvent.change(name, { target: { value: "Forest at Night" } });
    await closeEditor(onClose);
    const saves = bridge.called("update_project");
    expect(saves).toHaveLength(1);
    expect((saves[0].args as { request: { name: string } }).request.name).toBe("Forest at Night");
  });
});

describe("the Team field", () => {
  test("lists the teams the user may edit, and a new project goes to the chosen one", async () => {
    useScopeStore.setState({
      scope: { kind: "organization", slug: "acme" },
      organizations: [{ slug: "acme", name: "Acme", role: "MEMBER" }] as never,
    });
    useTeamsStore.setState({
      teams: [team("fx", "Effects", "TEAM_ADMIN"), team("look", "Look Dev", null), team("light", "Lighting", "TEAM_ADMIN")],
    });
    bridge.answer("team_create_project", (args: Record<string, unknown>) => ({ id: "tp-new", ...(args.request as object) }));
    const onClose = openEditor({ mode: "create", orgSlug: "acme", teamSlug: "fx", defaultVersion: "" });

    const field = screen.getByRole<HTMLSelectElement>("combobox", { name: "Team" });
    expect(field.value).toBe("fx");
    expect([...field.options].map((o) => o.text)).toEqual(["Select team", "Effects", "Lighting"]);
    fireEvent.change(field, { target: { value: "light" } });
    fireEvent.input(screen.getByPlaceholderText("My Project"), { target: { value: "Crowd" } });
    await waitFor(() =>
      expect(screen.getByRole<HTMLSelectElement>("combobox", { name: "Houdini build" }).value).not.toBe(""),
    );
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(bridge.called("team_create_project")[0].args).toMatchObject({ orgSlug: "acme", teamSlug: "light" });
    expect(bridge.called("create_project")).toHaveLength(0);
  });

  test("is not there in the personal scope", () => {
    openEditor({ mode: "create", defaultVersion: "" });
    expect(screen.queryByRole("combobox", { name: "Team" })).toBeNull();
  });
});

describe("removing an unavailable package", () => {
  test("drops its variable from the save, even when the editor closes before the next discovery", async () => {
    const declared = (key: string, packageName: string) => ({ key, value: "", method: "set", packageName, required: false });
    let discoveries = 0;
    bridge
      .answer("zel_discover_packages", () => {
        discoveries += 1;
        // The discovery after the removal never answers while the editor is open.
        if (discoveries > 1) return new Promise(() => undefined);
        return { envVars: [declared("GONE_HOME", "acme/gone"), declared("KEPT_HOME", "acme/kept")], hooks: {} };
      })
      .answer("verify_project_packages", (args: Record<string, unknown>) => ({
        issues: (args.packageSpecs as string[]).includes("acme/gone")
          ? [{ slug: "acme/gone", pinnedVersion: null, latestVersion: null, kind: "packageUnavailable" }]
          : [],
      }));
    const project = personal({
      houdiniVersion: "20.5.300",
      packageIds: ["acme/gone", "acme/kept"],
      envVars: { GONE_HOME: "/gone", KEPT_HOME: "/kept" },
    });
    const onClose = openEditor({ mode: "edit", project });

    fireEvent.click(await screen.findByRole("button", { name: "Review and fix" }, { timeout: scaled(3000) }));
    fireEvent.click(await screen.findByRole("button", { name: "Remove 1" }));
    await waitFor(() => expect(useToastStore.getState().current?.message).toBe("Package list updated"));
    await closeEditor(onClose);

    const saves = bridge.called("update_project").map((c) => c.args.request as Project);
    expect(saves.length).toBeGreaterThan(0);
    for (const saved of saves) {
      expect(saved.packageIds).toEqual(["acme/kept"]);
      expect(saved.envVars).toEqual({ KEPT_HOME: "/kept" });
    }
  });
});
