// The Houdini version catalogue, its defaults, and the Installed tab's usage and clean-up rules.
import { describe, expect, test } from "vitest";
import type { HoudiniInstallation, SideFxBuild, SideFxBuildsResponse, ZelPackage } from "../../src/lib/bindings";
import {
  autoFilledVersion,
  buildCatalogue,
  defaultBuild,
  defaultVersion,
  isBetaVersion,
  versionWithDefaultBuild,
} from "../../src/stores/houdini-catalogue";
import {
  cleanupCandidates,
  isPackageVersionReferenced,
  packageSpecMatches,
  projectsUsingHoudiniVersion,
  projectsUsingPackage,
  type UsingProject,
} from "../../src/features/installed/installed-usage";
import { formatBytes } from "../../src/lib/sidefx";

const build = (b: string, release = "gold"): SideFxBuild => ({ build: b, date: "d", release, status: "good" });
const install = (version: string, managed = false, path = `/opt/hfs${version}`): HoudiniInstallation => ({
  version,
  path,
  buildNumber: version.split(".").slice(2).join("."),
  platform: "linux",
  isValid: true,
  managed,
  symbolsPresent: null,
});
const response = (versions: Record<string, SideFxBuild[]>): SideFxBuildsResponse => ({
  versions: Object.fromEntries(Object.entries(versions).map(([k, builds]) => [k, { pythonVersion: null, builds }])),
  platform: "linux_x86_64_gcc11.2",
  cachedAt: "now",
});

describe("version catalogue", () => {
  test("merges installs and SideFX's list, newest first, installed entries kept", () => {
    const catalogue = buildCatalogue(
      [install("20.5.410"), install("19.5.9"), { ...install("x"), version: "hfs" }],
      response({ "20.5": [build("415", "daily"), build("410", "gold"), build("410.2", "daily")], "21.0": [build("9", "daily")], bad: [] }),
    );
    expect(catalogue.versions.map((v) => v.version)).toEqual(["21.0", "20.5", "19.5"]);
    expect(catalogue.buildsByVersion["20.5"].map((b) => `${b.build}:${b.release}:${b.date}`)).toEqual([
      "415:daily:d",
      "410.2:daily:d",
      "410:gold:",
    ]);
    expect(isBetaVersion(catalogue.buildsByVersion["21.0"])).toBe(true);
    expect(defaultBuild(catalogue.buildsByVersion["21.0"])?.build).toBe("9");
    expect(defaultVersion(catalogue)?.version).toBe("20.5");
    expect(versionWithDefaultBuild("20.5", catalogue.buildsByVersion["20.5"])).toBe("20.5.410");
    expect(versionWithDefaultBuild("22.0", [])).toBe("22.0");
  });

  test("fills a two-part or empty version, leaves a full one", () => {
    const catalogue = buildCatalogue([], response({ "20.5": [build("415", "daily"), build("410")], "21.0": [] }));
    expect(autoFilledVersion("20.5", catalogue)).toBe("20.5.410");
    expect(autoFilledVersion("", catalogue)).toBe("20.5.410");
    expect(autoFilledVersion("21.0", catalogue)).toBeNull();
    expect(autoFilledVersion("20.5.415", catalogue)).toBeNull();
    expect(autoFilledVersion("20.5", buildCatalogue([], null))).toBeNull();
  });

  test("a version without its build takes the newest valid build of it installed here", () => {
    const catalogue = buildCatalogue([], response({ "20.5": [build("410")], "20.0": [build("625")] }));
    const broken = { ...install("20.5.350"), isValid: false };
    const here = [install("20.5.300"), install("20.5.280"), broken, install("20.0.600"), install("20.50.1")];
    expect(autoFilledVersion("20.5", catalogue, here)).toBe("20.5.300");
    expect(autoFilledVersion("20.0", catalogue, here)).toBe("20.0.600");
    expect(autoFilledVersion("20.5", catalogue, [install("20.50.1"), broken])).toBe("20.5.410");
    // While the installations are not known yet, it waits rather than pin SideFX's default.
    expect(autoFilledVersion("20.5", catalogue, null)).toBeNull();
    expect(autoFilledVersion("", catalogue, null)).toBe("20.5.410");
  });

  test.each([
    [0, "0 B"],
    [1023, "1023.0 B"],
    [1536, "1.5 KB"],
    [5 * 1024 ** 3, "5.0 GB"],
  ])("formatBytes(%d) = %s", (n, text) => expect(formatBytes(n)).toBe(text));
});

describe("installed usage", () => {
  const project = (name: string, houdiniVersion: string | null, packageIds: string[] = []): UsingProject => ({
    id: name,
    name,
    houdiniVersion,
    packageIds,
  });

  test("a project on 20.5 uses 20.5.410 but not 20.50.1, once by name", () => {
    const projects = [project("A", "20.5"), project("A", "20.5.410"), project("B", null)];
    expect(projectsUsingHoudiniVersion("20.5.410", projects).map((p) => p.name)).toEqual(["A"]);
    expect(projectsUsingHoudiniVersion("20.50.1", projects)).toEqual([]);
  });

  test.each([
    ["acme/tool", "acme/tool", true],
    ["acme/tool@1.0.0", "acme/tool", true],
    ["tool", "acme/tool", true],
    ["acme/tool", "tool", true],
    ["acme/toolbox", "tool", false],
    ["@x", "@x", true],
  ])("spec %j matches %j: %s", (spec, name, expected) => expect(packageSpecMatches(spec, name)).toBe(expected));

  test("the default package is used by every project that does not turn it off, and is no clean-up candidate then", () => {
    const pkg = (name: string, version: string) => ({ name, version }) as ZelPackage;
    const installed = [pkg("brackenfold", "1.0.0")];
    const including = { ...project("A", "20.5", ["acme/tool"]), includeDefaultPackage: null };
    const without = { ...project("B", "20.5", []), includeDefaultPackage: false };
    expect(projectsUsingPackage("brackenfold", [including, without]).map((p) => p.name)).toEqual(["A"]);
    expect(cleanupCandidates([], installed, [including, without]).packages).toEqual([]);
    expect(cleanupCandidates([], installed, [without]).packages).toEqual(installed);
  });

  test("unpinned specs need the newest version only; clean-up offers managed installs only", () => {
    const projects = [project("A", "20.5", ["acme/tool"]), project("B", "21.0", ["acme/pin@0.9.0"])];
    expect(isPackageVersionReferenced("acme/tool", "1.2.0", "1.2.0", projects)).toBe(true);
    expect(isPackageVersionReferenced("acme/tool", "1.0.0", "1.2.0", projects)).toBe(false);
    const pkg = (name: string, version: string) => ({ name, version }) as ZelPackage;
    const candidates = cleanupCandidates(
      [install("20.5.410", true), install("19.0.1", true), install("19.0.2", false), install("19.0.1", true, "/b/hfs19.0.1")],
      [pkg("acme/tool", "1.0.0"), pkg("acme/tool", "1.10.0"), pkg("acme/pin", "0.9.0"), pkg("acme/pin", "1.0.0")],
      projects,
    );
    expect(candidates.installations.map((i) => i.path)).toEqual(["/opt/hfs19.0.1", "/b/hfs19.0.1"]);
    expect(candidates.packages.map((p) => `${p.name}@${p.version}`)).toEqual(["acme/tool@1.0.0", "acme/pin@1.0.0"]);
  });
});
