// The projects list and editor rules: order and filtering by scope, creation rights, readiness,
// package requests and rows, the save payload, and the one request per image URL.
import { describe, expect, test, vi } from "vitest";
import type { Project, Team, TeamProject } from "../../src/lib/bindings";
import {
  buildProjectList,
  createRights,
  isProjectReady,
  movedIds,
  versionMatches,
} from "../../src/features/projects/project-list";
import {
  buildFormDefaults,
  parseEnvMethod,
  rowToSpec,
  specToRow,
  splitPackageSpec,
  toSavePayload,
  updateRequest,
} from "../../src/features/projects/editor/project-form";
import { packageLine } from "../../src/features/projects/ProjectCard";
import { routeDrop } from "../../src/features/projects/images/use-native-file-drop";
import { keepIfSame, keepUnchanged } from "../../src/stores/keep-unchanged";

function project(id: string, extra: Partial<Project> = {}): Project {
  return {
    id,
    remoteId: null,
    name: id,
    description: null,
    houdiniVersion: "20.5.410",
    platform: null,
    houdiniPath: null,
    scenePath: null,
    hipPath: null,
    envVars: {},
    packageIds: [],
    bannerUrl: null,
    splashUrl: null,
    organizationSlug: null,
    syncStatus: "local",
    lastUsed: "2024-01-01T00:00:00Z",
    createdAt: "2024-01-01T00:00:00Z",
    updatedAt: "2024-01-01T00:00:00Z",
    ...extra,
  } as Project;
}
const team = (name: string, role: string | null) => ({ name, slug: name, role }) as unknown as Team;
const teamProject = (id: string, teamName: string, extra: Partial<TeamProject> = {}) =>
  ({ id, name: id, teamName, teamSlug: teamName, updatedAt: null, ...extra }) as unknown as TeamProject;

describe("building the list", () => {
  test("sort order first, then the later use, then the id; unordered last", () => {
    const list = buildProjectList({
      projects: [
        project("d"),
        project("b", { sortOrder: 2 }),
        project("c", { sortOrder: 2, lastUsed: "2024-06-01T00:00:00Z" }),
        project("a", { sortOrder: 1 }),
        project("e", { lastUsed: "2025-01-01T00:00:00Z" }),
      ],
      teamProjects: [],
      teams: [],
      scope: { kind: "personal" },
      search: "",
      orgRole: null,
    });
    expect(list.map((i) => i.project.id)).toEqual(["a", "c", "b", "e", "d"]);
  });

  test("scope and search filter; team items follow with their edit right", () => {
    const list = buildProjectList({
      projects: [project("Mine"), project("Org one", { organizationSlug: "acme" }), project("other", { organizationSlug: "x" })],
      teamProjects: [teamProject("T2", "red", { updatedAt: "2024-02-01T00:00:00Z" }), teamProject("T1", "blue"), teamProject("Tz", "gone")],
      teams: [team("red", "TEAM_ADMIN"), team("blue", "MEMBER")],
      scope: { kind: "organization", slug: "acme" },
      search: "",
      orgRole: "MEMBER",
    });
    expect(list.map((i) => [i.kind, i.project.id, i.kind === "team" ? i.canEdit : true])).toEqual([
      ["local", "Org one", true],
      ["team", "T2", true],
      ["team", "T1", false],
      ["team", "Tz", false],
    ]);
    const searched = buildProjectList({
      projects: [project("Alpha"), project("beta")],
      teamProjects: [],
      teams: [],
      scope: { kind: "personal" },
      search: "ALP",
      orgRole: null,
    });
    expect(searched.map((i) => i.project.id)).toEqual(["Alpha"]);
  });
});

describe("rights and readiness", () => {
  test.each([
    [[], "OWNER", "Create a team first to add projects to it."],
    [[], "MEMBER", "You need to be assigned to a team to add projects."],
    [[team("a", "MEMBER")], "MEMBER", "You need Team Admin permission to create projects."],
  ] as const)("organization teams %j as %s: %s", (teams, role, reason) => {
    const rights = createRights({ kind: "organization", slug: "o" }, [...teams], role);
    expect(rights).toMatchObject({ allowed: false, reason });
  });
  test("personal scope and team admins may create", () => {
    expect(createRights({ kind: "personal" }, [], null).allowed).toBe(true);
    expect(createRights({ kind: "organization", slug: "o" }, [team("a", "TEAM_ADMIN")], null).allowed).toBe(true);
  });
  test.each([
    ["20.5.410", "20.5", true],
    ["20.5", "20.5", true],
    ["20.50.1", "20.5", false],
  ])("installed %s for %s: %s", (installed, wanted, ok) => {
    expect(versionMatches(installed, wanted)).toBe(ok);
    expect(isProjectReady({ houdiniVersion: wanted }, [{ version: installed, isValid: true } as never])).toBe(ok);
  });
  test("a Houdini path is ready; an invalid install is not", () => {
    expect(isProjectReady({ houdiniPath: "/opt/hfs" }, [])).toBe(true);
    expect(isProjectReady({ houdiniVersion: "20.5" }, [{ version: "20.5.1", isValid: false } as never])).toBe(false);
  });
  test("a drop moves the id to the target's place; on itself or outside nothing", () => {
    expect(movedIds(["a", "b", "c"], "a", "c")).toEqual(["b", "c", "a"]);
    expect(movedIds(["a", "b", "c"], "c", "a")).toEqual(["c", "a", "b"]);
    expect(movedIds(["a", "b"], "a", "a")).toBeNull();
    expect(movedIds(["a", "b"], "a", null)).toBeNull();
  });
});

describe("editor form", () => {
  test.each([
    ["a/b@1.2", "a/b", "1.2"],
    ["a/b", "a/b", null],
    ["@x", "@x", null],
    ["a/b@", "a/b@", null],
    ["a@b@c", "a@b", "c"],
  ])("%s splits into %s and %s", (spec, path, version) => {
    expect(splitPackageSpec(spec)).toEqual({ path, version });
    expect(rowToSpec(specToRow(spec))).toBe(spec);
  });
  test("env methods", () => {
    expect(parseEnvMethod(undefined)).toBe("set");
    expect(parseEnvMethod("")).toBe("set");
    expect(parseEnvMethod("append")).toBe("append");
    expect(() => parseEnvMethod("Set")).toThrow('Invalid env var method: "Set"');
  });
  test("a personal project opens with its values and saves every field", () => {
    const values = buildFormDefaults({
      mode: "edit",
      project: project("p", {
        name: "P",
        packageIds: ["a/b@1", "c/d"],
        disabledPackageIds: ["c/d"],
        envVars: { K: "v", OFF: "x" },
        envVarMethods: { K: "prepend" },
        disabledEnvVars: ["OFF"],
      }),
    });
    expect(values.packageIds).toEqual([{ value: "a/b", version: "1" }, { value: "c/d", version: "", disabled: true }]);
    expect(values.envVars).toEqual([
      { key: "K", value: "v", method: "prepend" },
      { key: "OFF", value: "x", method: "set", disabled: true },
    ]);
    const payload = toSavePayload(values, { K: { value: "override", method: "append" } });
    expect(updateRequest("p", { ...values, description: "  " }, payload)).toEqual({
      id: "p",
      name: "P",
      description: null,
      houdiniVersion: "20.5.410",
      organizationSlug: null,
      packageIds: ["a/b@1", "c/d"],
      disabledPackageIds: ["c/d"],
      disabledEnvVars: ["OFF"],
      bannerUrl: null,
      splashUrl: null,
      envVars: { K: "override", OFF: "x" },
      envVarMethods: { K: "append", OFF: "set" },
      includeDefaultPackage: true,
    });
  });
  test("the card's package line counts dev overrides", () => {
    const line = packageLine({ id: "x", name: "x", packageIds: ["a/b@1", "c/d"], lastUsed: new Date().toISOString() }, undefined, ["a/b"]);
    expect(line).toBe("2 packages (1 dev) · Just now");
  });
});

describe("project images", () => {
  test("a dropped file goes to the field whose drop zone is active, first image only", () => {
    const field = (active: boolean) => ({
      dropActiveRef: { current: active },
      handleDrop: async () => undefined,
      clearDragging: () => undefined,
    });
    const cases: Array<[string[], boolean, boolean, string | null, string | null]> = [
      // paths, banner active, splash active, field, path
      [["/a/anim.gif", "/a/shot.PNG", "/a/b.jpg"], true, false, "banner", "/a/shot.PNG"],
      [["/a/anim.gif"], true, false, null, null],
      [["/a/b.webp"], false, true, "splash", "/a/b.webp"],
      [["/a/b.jpeg"], true, true, "banner", "/a/b.jpeg"],
      [["/a/b.jpg"], false, false, null, null],
      [[], true, false, null, null],
    ];
    for (const [paths, bannerActive, splashActive, which, path] of cases) {
      const banner = field(bannerActive);
      const splash = field(splashActive);
      const routed = routeDrop(paths, banner, splash);
      expect(routed && { field: routed.field === banner ? "banner" : "splash", path: routed.path }).toEqual(
        which ? { field: which, path } : null,
      );
    }
  });

  test("one request per stored URL, splash URLs through the splash command", async () => {
    const calls: string[] = [];
    vi.doMock("../../src/lib/bindings", () => ({
      commands: {
        getBannerDownloadUrl: async (url: string) => (calls.push(`banner ${url}`), `data:b,${url}`),
        getSplashDownloadUrl: async (url: string) => (calls.push(`splash ${url}`), `data:s,${url}`),
      },
    }));
    vi.resetModules();
    const { renderHook, waitFor } = await import("@testing-library/react");
    const { useProjectImage } = await import("../../src/features/projects/images/project-image");
    const first = renderHook(() => useProjectImage("https://x/banners/a.png"));
    const second = renderHook(() => useProjectImage("https://x/banners/a.png"));
    const splash = renderHook(() => useProjectImage("https://x/splashes/s.png"));
    await waitFor(() => expect(first.result.current).toBe("data:b,https://x/banners/a.png"));
    await waitFor(() => expect(second.result.current).toBe("data:b,https://x/banners/a.png"));
    await waitFor(() => expect(splash.result.current).toBe("data:s,https://x/splashes/s.png"));
    expect(calls).toEqual(["banner https://x/banners/a.png", "splash https://x/splashes/s.png"]);
    vi.doUnmock("../../src/lib/bindings");
  }, 30000); // the fresh imports after the module reset take seconds on a busy machine
});

describe("a list read again", () => {
  test("keeps the held list when no record changed, and the held records that did not", () => {
    const held = [project("a"), project("b"), project("c")];
    const copy = () => held.map((p) => JSON.parse(JSON.stringify(p)) as Project);
    expect(keepUnchanged(held, copy())).toBe(held);

    const renamed = copy();
    renamed[1] = { ...renamed[1], name: "B" };
    const next = keepUnchanged(held, renamed);
    expect(next).not.toBe(held);
    expect(next[0]).toBe(held[0]);
    expect(next[1]).toEqual(renamed[1]);
    expect(next[2]).toBe(held[2]);

    const reordered = copy().reverse();
    const moved = keepUnchanged(held, reordered);
    expect(moved).not.toBe(held);
    expect(moved.map((p) => p.id)).toEqual(["c", "b", "a"]);
    expect(moved[0]).toBe(held[2]);
    expect(keepUnchanged(held, copy().slice(1))).toEqual(held.slice(1));
  });

  test("keeps a held value the read brings again, and takes a different one", () => {
    const held = { organizations: [], personalOrg: null };
    expect(keepIfSame(held, { organizations: [], personalOrg: null })).toBe(held);
    const other = { organizations: [], personalOrg: { slug: "me" } };
    expect(keepIfSame<object>(held, other)).toBe(other);
  });
});
