// The project's package section: its rules, the section over a fake bridge (required values,
// dev badges, the automatic setup wizard, the picker) and the script finish notifications.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test } from "vitest";
import type { PackageDiscovery, PackageEnvVar } from "../../src/lib/bindings";
import { applySelection } from "../../src/features/projects/packages/AddPackagesDialog";
import { PackagesSection, type PackagesSectionProps } from "../../src/features/projects/packages/PackagesSection";
import {
  compareVersionsDescending,
  conflictingPackages,
  packageSpecMatches,
  pruneOverrides,
  takeOverOverrides,
  unfilledKeys,
  type EnvRow,
  type Overrides,
  type PackageRow,
} from "../../src/features/projects/packages/package-rules";
import { forgetPackageVersions } from "../../src/features/projects/packages/package-versions";
import { useCreatorStore } from "../../src/stores/creator";
import { notifyScriptFinished, scriptSourceLabel, useScriptsStore } from "../../src/stores/scripts";
import { useToastStore } from "../../src/stores/toast";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";

const variable = (key: string, packageName: string, extra: Partial<PackageEnvVar> = {}): PackageEnvVar => ({
  key,
  method: "set",
  value: "",
  packageName,
  required: false,
  ...extra,
});

afterEach(() => {
  cleanup();
  uninstallBridge();
  forgetPackageVersions();
  useCreatorStore.getState().reset();
  useScriptsStore.getState().reset();
});

test("a spec names a package by its path or either end of it", () => {
  expect(packageSpecMatches("acme/tool@1.2.0", "acme/tool")).toBe(true);
  expect(packageSpecMatches("tool", "acme/tool")).toBe(true);
  expect(packageSpecMatches("acme/tool", "tool")).toBe(true);
  expect(packageSpecMatches("acme/toolkit", "acme/tool")).toBe(false);
  expect(packageSpecMatches("a@b@c", "a@b")).toBe(true);
});

test("required values, conflicts and the overrides taken over from custom rows", () => {
  const rows: PackageRow[] = [{ value: "acme/a", version: "" }, { value: "acme/b", version: "", disabled: true }];
  const vars = [
    variable("KEY", "acme/a", { required: true }),
    variable("KEY", "acme/b", { required: true }),
    variable("MODE", "acme/a", { value: "x" }),
    variable("MODE", "acme/b", { value: "y" }),
  ];
  expect(unfilledKeys(rows, vars, {})).toEqual(["KEY"]);
  expect(unfilledKeys(rows, vars, { KEY: { value: " v ", method: "set" } })).toEqual([]);
  expect(conflictingPackages(vars[2], vars, {})).toEqual(["acme/b"]);
  expect(conflictingPackages(vars[3], vars, {})).toEqual(["acme/a"]);
  expect(conflictingPackages(vars[2], vars, { MODE: { value: "x", method: "prepend" } })).toEqual([]);

  const custom: EnvRow[] = [
    { key: "KEY", value: "k", method: "append" },
    { key: "OWN", value: "o", method: "set" },
  ];
  const taken = takeOverOverrides(custom, vars, {}, { KEY: "prepend" });
  expect(taken.rows).toEqual([{ key: "OWN", value: "o", method: "set" }]);
  expect(taken.overrides).toEqual({ KEY: { value: "k", method: "prepend" } });
  expect(pruneOverrides({ ...taken.overrides, GONE: { value: "g", method: "set" } }, vars)).toEqual(taken.overrides);
});

test("the picker's selection replaces the list, new packages following as the latest", () => {
  const rows: PackageRow[] = [
    { value: "acme/a", version: "1.0.0" },
    { value: "acme/b", version: "" },
  ];
  expect(applySelection(rows, ["acme/b", "acme/c"])).toEqual([
    { value: "acme/b", version: "" },
    { value: "acme/c", version: "" },
  ]);
  expect(["1.9.0", "1.10.0", "0.2"].sort(compareVersionsDescending)).toEqual(["1.10.0", "1.9.0", "0.2"]);
});

function Harness(props: Partial<PackagesSectionProps> & { discovery: PackageDiscovery }) {
  return (
    <PackagesSection
      targetId="p1"
      houdiniVersion=""
      rows={[{ value: "acme/tool", version: "" }]}
      onRowsChange={() => undefined}
      includeDefaultPackage
      onIncludeDefaultPackageChange={() => undefined}
      isDiscovering={false}
      overrides={{}}
      onOverridesChange={() => undefined}
      customRows={[]}
      onCustomRowsChange={() => undefined}
      storedEnvVarMethods={{}}
      onScheduleSave={() => undefined}
      {...props}
    />
  );
}

test("a package missing a required value runs its setup wizard once, silently, and shows its badge", async () => {
  const bridge = new FakeBridge()
    .answer("list_dev_packages", [{ name: "acme/tool", targetId: "p1", path: "/work/tool", createdAt: "t" }])
    .answer("package_run_bf_setup", { envVars: { LICENSE: { value: "abc", method: "set" }, EXTRA: { value: "1", method: "append" } } })
    .install();
  let overrides: Overrides = {};
  let custom: EnvRow[] = [];
  const discovery: PackageDiscovery = {
    envVars: [variable("LICENSE", "acme/tool", { required: true })],
    hooks: { "acme/tool": ["bf_setup"] },
  };
  const view = render(
    <Harness
      discovery={discovery}
      onOverridesChange={(next) => (overrides = next)}
      onCustomRowsChange={(next) => (custom = next)}
    />,
  );
  await act(flush);
  expect(screen.getByText("One package variable needs a value")).toBeTruthy();
  expect(screen.getByText(/LICENSE — declared as required with no default/).textContent).toContain(
    "A package offering Configure… runs its wizard automatically",
  );
  expect(screen.getByText("Local")).toBeTruthy(); // a dev link outside the library
  expect(bridge.called("package_run_bf_setup")).toEqual([
    { cmd: "package_run_bf_setup", args: { source: { type: "path", path: "/work/tool" } } },
  ]);
  expect(overrides).toEqual({ LICENSE: { value: "abc", method: "set" } });
  expect(custom).toEqual([{ key: "EXTRA", value: "1", method: "append" }]);
  expect(useToastStore.getState().current?.message).toBe("Configured acme/tool");
  expect(useToastStore.getState().current?.description).toBe("Set 2 env vars");

  view.rerender(<Harness discovery={discovery} />);
  await act(flush);
  expect(bridge.called("package_run_bf_setup").length).toBe(1);
  fireEvent.click(screen.getByRole("button", { name: "Configure" }));
  await act(flush);
  expect(bridge.called("package_run_bf_setup").length).toBe(2);
});

test("an incompatible latest version says which Houdini it needs", async () => {
  const bridge = new FakeBridge()
    .answer("list_dev_packages", [])
    .answer("zel_get_package_versions", [
      { name: "acme/tool", version: "1.9.0" },
      { name: "acme/tool", version: "1.10.0" },
    ])
    .answer("zel_check_compatibility", {
      compatible: false,
      reason: "Package requires Houdini >=20.5, <21",
      requiredHoudiniVersion: ">=20.5, <21",
    })
    .install();
  render(<Harness discovery={{ envVars: [], hooks: {} }} houdiniVersion="21.0.440" />);
  await act(flush);
  await act(flush);
  expect(screen.getByRole("status").textContent).toBe("Package requires Houdini >=20.5, <21");
  expect(bridge.called("zel_check_compatibility")[0].args).toEqual({
    packageName: "acme/tool",
    packageVersion: "1.10.0",
    houdiniVersion: "21.0.440",
  });
});

test("a version list the registry refuses shows the reason in the menu", async () => {
  const reason =
    "Invalid package name: 'pyro tools' in package path 'acme/pyro tools' must be lowercase ASCII alphanumeric or hyphens, with no leading or trailing hyphen";
  new FakeBridge()
    .answer("list_dev_packages", [])
    .answer("report_frontend_error", null)
    .reject("zel_get_package_versions", { code: "validation_error", message: reason, status: 400 })
    .install();
  render(<Harness discovery={{ envVars: [], hooks: {} }} rows={[{ value: "acme/pyro tools", version: "" }]} />);
  await act(flush);
  fireEvent.pointerDown(screen.getByRole("button", { name: "Version of acme/pyro tools" }), { button: 0 });
  await waitFor(() => expect(screen.getByTestId("version-list-failure").textContent).toBe(reason));
});

test("a team project's package variables are marked where they differ from the published project", async () => {
  new FakeBridge().answer("list_dev_packages", []).install();
  const discovery: PackageDiscovery = {
    envVars: ["SAME", "VALUE", "METHOD", "NEW", "REMOVED", "UNSET"].map((key) => variable(key, "acme/tool")),
    hooks: {},
  };
  render(
    <Harness
      discovery={discovery}
      overrides={{
        SAME: { value: "1", method: "set" },
        VALUE: { value: "2", method: "set" },
        METHOD: { value: "1", method: "append" },
        NEW: { value: "1", method: "set" },
      }}
      published={{
        envVars: { SAME: "1", VALUE: "1", METHOD: "1", REMOVED: "1" },
        envVarMethods: { METHOD: "set" },
      }}
    />,
  );
  const marked = () =>
    [...document.querySelectorAll("[data-variable][data-changed]")].map((e) => e.getAttribute("data-variable"));
  await waitFor(() => expect(document.querySelectorAll("[data-variable]")).toHaveLength(6));
  expect(marked()).toEqual(["VALUE", "METHOD", "NEW", "REMOVED"]);
});

beforeEach(() => useToastStore.setState({ current: null }));

test("finish events become notifications: completed, cancelled, failed with its code", () => {
  notifyScriptFinished({ scriptName: "bake", exitCode: 0, success: true });
  expect(useToastStore.getState().current).toMatchObject({ type: "success", message: "Script 'bake' completed" });
  notifyScriptFinished({ scriptName: "bake", exitCode: null, success: false });
  expect(useToastStore.getState().current).toMatchObject({ type: "info", message: "Script 'bake' cancelled" });
  notifyScriptFinished({ scriptName: "bake", exitCode: 3, success: false });
  expect(useToastStore.getState().current).toMatchObject({
    type: "error",
    message: "Script 'bake' failed",
    description: "Exit code: 3",
  });
  expect(scriptSourceLabel({ type: "path", path: "C:\\work\\tool\\" })).toBe("path:.../tool");
  expect(scriptSourceLabel({ type: "path", path: "" })).toBe("path:.../?");
});
