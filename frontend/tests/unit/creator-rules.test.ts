// The release's rules and the Packages tab's grouping.
import { describe, expect, test } from "vitest";
import type { CreatorPackage, CreatorVersion, DevPackage } from "../../src/lib/bindings";
import {
  canDeleteVersion,
  compareVersionTriples,
  formatArchiveSize,
  needsSizeConfirmation,
  parseVersionTriple,
  precheckVersion,
  releaseErrorTitle,
  uploadFileName,
  uploadPercent,
} from "../../src/features/creator/release-rules";
import { compareNatural } from "../../src/features/installed/installed-usage";
import {
  groupPackages,
  packageKey,
  resolveProjectPackageVersion,
} from "../../src/features/packages/package-groups";

const version = (versionNumber: string, isActive = true): CreatorVersion => ({
  id: versionNumber,
  versionNumber,
  isActive,
  changelog: null,
  houdiniMinVersion: null,
  houdiniMaxVersion: null,
  createdAt: "2024-01-01T00:00:00Z",
});

describe("version triples", () => {
  test.each([
    ["1.2", [1, 2, 0]],
    ["1.2.3", [1, 2, 3]],
    ["1", null],
    ["1.2.3.4", null],
    ["1.2.x", null],
    ["1..2", null],
  ])("%s parses as %j", (text, triple) => {
    expect(parseVersionTriple(text)).toEqual(triple);
  });
  test.each([
    ["1.10.0", "1.2.0", 1],
    ["1.2", "1.2.0", 0],
    ["2.0.0", "10.0.0", -1],
    ["abc", "1.0.0", 0],
  ])("%s against %s is %d", (a, b, order) => {
    expect(compareVersionTriples(a, b)).toBe(order);
  });
});

describe("the version pre-check", () => {
  test.each([
    ["1.2.0", [], { kind: "ok" }],
    ["1.2.0", ["1.2.0"], { kind: "duplicate" }],
    ["1.2.0", ["1.10.0", "1.0.0"], { kind: "not-greater", latest: "1.10.0" }],
    ["1.2", ["1.2.0"], { kind: "not-greater", latest: "1.2.0" }],
    ["1.3.0", ["1.2.0", "1.1.0"], { kind: "ok" }],
    ["next", ["1.0.0"], { kind: "not-greater", latest: "1.0.0" }],
    ["2.0.0", ["1.0", "1.0.0"], { kind: "ok" }],
  ])("manifest %s with %j", (manifest, published, result) => {
    expect(precheckVersion(manifest, published.map((v) => version(v)))).toEqual(result);
  });
  test("ties keep the earlier version", () => {
    expect(precheckVersion("0.9", [version("1.0.0"), version("1.0")])).toEqual({
      kind: "not-greater",
      latest: "1.0.0",
    });
  });
});

describe("release texts and gates", () => {
  test.each([
    [0, "0 B"],
    [512, "512.0 B"],
    [1536, "1.5 KB"],
    [104857600, "100.0 MB"],
    [5 * 1024 ** 4, "5120.0 GB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatArchiveSize(bytes)).toBe(text);
  });
  test("file name, size gate, titles and progress", () => {
    expect(uploadFileName("acme/tool", "2.0.1")).toBe("acme-tool-2.0.1.zip");
    expect(needsSizeConfirmation(104857600, false)).toBe(false);
    expect(needsSizeConfirmation(104857601, false)).toBe(true);
    expect(needsSizeConfirmation(104857601, true)).toBe(false);
    expect(releaseErrorTitle("register", "Version 1.0.0 ALREADY EXISTS")).toBe("Version conflict");
    expect(releaseErrorTitle("register", "boom")).toBe("Failed during register");
    expect(releaseErrorTitle("upload", "already exists")).toBe("Failed during upload");
    expect(uploadPercent(1, 3)).toBe("33.3");
    expect(uploadPercent(5, 3)).toBe("100.0");
    const now = Date.parse("2024-05-10T12:00:00Z");
    expect(canDeleteVersion("2024-05-07T12:00:00Z", now)).toBe(true);
    expect(canDeleteVersion("2024-05-07T11:00:00Z", now)).toBe(false);
  });
});

describe("package groups", () => {
  const link = (name: string, targetId: string, path = `/dev/${name}`): DevPackage => ({
    name,
    targetId,
    path,
    createdAt: "2024-01-01T00:00:00Z",
  });
  const creator = (path: string, title: string): CreatorPackage => ({
    path,
    title,
    status: "PUBLISHED",
    shortDescription: null,
    richDescription: null,
    createdAt: null,
    updatedAt: null,
    thumbnailUrl: null,
  });
  const library = (path: string, packageTitle: string) => ({
    path,
    packageTitle,
    creatorName: null,
    licenseType: null,
    purchasedAt: null,
    isCreatorOwned: null,
    thumbnailUrl: null,
  });

  test("a dev link of a known package is no local card, and links repeat per project", () => {
    const groups = groupPackages(
      [link("acme/tool", "p1"), link("local/scratch", "p1"), link("local/scratch", "p2")],
      [creator("acme/tool", "Tool")],
      [library("acme/tool", "Tool"), library("other/lib", "Lib")],
      "",
    );
    expect(groups.local.map((l) => `${l.name}@${l.targetId}`)).toEqual([
      "local/scratch@p1",
      "local/scratch@p2",
    ]);
    expect(groups.devMap.get("tool")?.targetId).toBe("p1");
    expect(groups.creator.map((p) => p.path)).toEqual(["acme/tool"]);
    expect(groups.library.map((i) => i.path)).toEqual(["other/lib"]);
    expect(packageKey("acme/tool")).toBe("tool");
    expect(packageKey("tool")).toBe("tool");
  });
  test("the filter matches names, titles and library titles ignoring case", () => {
    const groups = groupPackages(
      [link("local/Scratch", "p1")],
      [creator("acme/tool", "Tool"), creator("acme/rig", "Rig")],
      [library("other/lib", "Library")],
      "SCR",
    );
    expect(groups.local).toHaveLength(1);
    expect(groups.creator).toHaveLength(0);
    expect(groupPackages([], [creator("acme/rig", "Rig")], [], "ri").creator).toHaveLength(1);
  });
  test("a project's version: its pin, else the newest installed", () => {
    expect(resolveProjectPackageVersion(["acme/tool@1.2.0"], "acme/tool", ["1.3.0"])).toEqual({
      version: "1.2.0",
      pinned: true,
    });
    expect(resolveProjectPackageVersion(["tool"], "acme/tool", ["1.3.0", "1.2.0"])).toEqual({
      version: "1.3.0",
      pinned: false,
    });
    expect(resolveProjectPackageVersion(["acme/tool"], "acme/tool", [])).toEqual({
      version: null,
      pinned: false,
    });
    expect(["1.10.0", "1.9.0", "1.2.0"].sort(compareNatural).reverse()).toEqual([
      "1.10.0",
      "1.9.0",
      "1.2.0",
    ]);
  });
});
