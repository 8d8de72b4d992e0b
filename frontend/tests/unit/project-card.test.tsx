// A project card's menu and its launch buttons' tooltips and menus mount on first use: the
// right click, the keyboard and the pointer each find them working the first time.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, expect, test, vi } from "vitest";
import { loadPopupParts } from "../../src/components/ui/popup-code";
import { ProjectCard } from "../../src/features/projects/ProjectCard";
import { LaunchButtons } from "../../src/features/projects/launch/LaunchButtons";
import { ProjectScriptsMenuItems } from "../../src/features/projects/scripts/ProjectScriptsMenu";
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from "../../src/components/ui/dropdown-menu";
import { useScriptsStore } from "../../src/stores/scripts";
import { kLastScanKey, useHoudiniStore } from "../../src/stores/houdini";
import { ProjectLaunchControls } from "../../src/features/projects/launch/ProjectLaunchControls";
import { FakeBridge, uninstallBridge } from "./fake-bridge";

// The popup code is there, as it is once the window's first screen is up; a use before it has
// loaded is popup-first-use.test.tsx's.
beforeAll(() => loadPopupParts());
afterEach(cleanup);

function renderCard(readyToLaunch: boolean) {
  const calls = { edit: vi.fn(), remove: vi.fn(), launch: vi.fn(), prepare: vi.fn(), edition: vi.fn() };
  render(
    <ProjectCard
      project={{ id: "p1", name: "Forest", houdiniVersion: "20.5.410", packageIds: [] }}
      canEdit
      onEdit={calls.edit}
      onDelete={calls.remove}
      actions={
        <LaunchButtons
          isReady={readyToLaunch}
          isPreparing={false}
          isLaunching={false}
          launchMode={null}
          hasDevOverrides={false}
          devCount={0}
          debugBuild={false}
          version="20.5.410"
          onSetEdition={calls.edition}
          onLaunch={calls.launch}
          onPrepare={calls.prepare}
        />
      }
    />,
  );
  return calls;
}

const card = () => document.querySelector<HTMLElement>("[data-project-card='p1']")!;

test("a right click opens the card's menu the first time, and its items act", () => {
  const calls = renderCard(true);
  expect(card().getAttribute("aria-haspopup")).toBe("menu");
  expect(screen.queryByRole("menu")).toBeNull();
  fireEvent.contextMenu(card());
  expect(screen.getByRole("menu")).toBeTruthy();
  expect(card().getAttribute("aria-expanded")).toBe("true");
  fireEvent.click(screen.getByRole("menuitem", { name: "Delete" }));
  expect(calls.remove).toHaveBeenCalledTimes(1);
  expect(screen.queryByRole("menu")).toBeNull();
});

test("a card focused from the keyboard keeps the focus, opens its menu with the arrow key and edits with Enter", () => {
  const calls = renderCard(true);
  act(() => card().focus());
  expect(document.activeElement).toBe(card());
  fireEvent.keyDown(card(), { key: "Enter" });
  expect(calls.edit).toHaveBeenCalledTimes(1);
  expect(screen.queryByRole("menu")).toBeNull();
  fireEvent.keyDown(card(), { key: "ArrowDown" });
  expect(screen.getByRole("menuitem", { name: "Edit" })).toBeTruthy();
});

test("a card a click left focused but bare opens its menu with the arrow key", () => {
  renderCard(true);
  fireEvent.pointerDown(card(), { button: 0 });
  act(() => card().focus());
  fireEvent.pointerUp(card(), { button: 0 });
  fireEvent.keyDown(card(), { key: "ArrowDown" });
  expect(screen.getByRole("menuitem", { name: "Delete" })).toBeTruthy();
});

test.each([
  ["Launch Houdini", true, "Launch Houdini 20.5.410"],
  ["Download and prepare", false, "Install Houdini 20.5.410 and prepare packages"],
])("the %s button shows its tooltip on its first focus and keeps the focus", (label, ready, tip) => {
  renderCard(ready);
  const button = () => screen.getByRole("button", { name: label });
  act(() => button().focus());
  expect(document.activeElement).toBe(button());
  expect(screen.getByRole("tooltip").textContent).toContain(tip);
});

// Handlers queued from the events just sent run.
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

test("a press that focuses the bare button on its way is one click on it, then the tooltip is there", async () => {
  const calls = renderCard(true);
  const launch = () => screen.getByRole("button", { name: "Launch Houdini" });
  fireEvent.pointerEnter(launch());
  fireEvent.pointerDown(launch(), { button: 0 });
  act(() => launch().focus());
  fireEvent.pointerUp(launch(), { button: 0 });
  fireEvent.click(launch());
  await settle();
  expect(calls.launch).toHaveBeenCalledTimes(1);
  expect(calls.edit).not.toHaveBeenCalled();
  expect(launch().getAttribute("data-state")).toBe("closed");
  act(() => launch().focus());
  expect(screen.getByRole("tooltip").textContent).toContain("Launch Houdini 20.5.410");
});

test("the edition picker opens on its first press once the pointer is over it", async () => {
  const calls = renderCard(true);
  const picker = () => screen.getByRole("button", { name: "Houdini edition: Automatic (first match)" });
  expect(picker().getAttribute("aria-expanded")).toBe("false");
  fireEvent.pointerEnter(picker());
  await settle();
  fireEvent.pointerDown(picker(), { button: 0, ctrlKey: false });
  fireEvent.click(screen.getByRole("menuitemcheckbox", { name: "Houdini FX" }));
  expect(calls.edition).toHaveBeenCalledWith("fx");
});

test("the card's script items read each script's label, or its name when it has none", () => {
  useScriptsStore.setState({
    scriptsByProject: {
      p1: [
        {
          packageName: "acme/tools",
          packageVersion: "1.0.0",
          scripts: [
            { name: "hello", command: "echo hi", label: "Say hello", description: null },
            { name: "bake", command: "bake", label: "", description: "Bakes the caches" },
          ],
        },
      ],
    },
    loadingProjects: [],
  } as never);
  render(
    <DropdownMenu open>
      <DropdownMenuTrigger>menu</DropdownMenuTrigger>
      <DropdownMenuContent>
        <ProjectScriptsMenuItems projectId="p1" />
      </DropdownMenuContent>
    </DropdownMenu>,
  );
  expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Say hello", "bake"]);
  expect(screen.getByRole("menuitem", { name: "bake" }).getAttribute("title")).toBe("Bakes the caches");
});

test("a team card with an unpublished rename reads the new name, and only for its editors", () => {
  const project = { id: "p1", name: "Smoke Sim", houdiniVersion: "", packageIds: [] };
  const card = (canEdit: boolean) =>
    render(<ProjectCard project={project} canEdit={canEdit} hasDraft draftName="Smoke Sim v2" onEdit={vi.fn()} onDelete={vi.fn()} />);
  card(true);
  expect(screen.getByRole("button", { name: "Smoke Sim v2" }).textContent).toContain("Smoke Sim v2");
  cleanup();
  card(false);
  expect(document.querySelector("[data-project-card]")?.getAttribute("aria-label")).toBe("Smoke Sim");
});

// Until this run's first scan of Houdini installs settles, a card goes by the installs an earlier
// scan found, as the picture of the window the start painted did; with none kept it offers
// nothing yet, rather than offering to install a Houdini that may be there.
test.each([
  ["an earlier scan found it", { lastScan: [{ version: "20.5.410", isValid: true }] }, "Launch Houdini"],
  ["an earlier scan did not", { lastScan: [] }, "Download and prepare"],
  ["no scan was kept", { lastScan: null }, "Looking for Houdini..."],
  ["this run's scan found none", { lastScan: [{ version: "20.5.410", isValid: true }], installationsScannedAt: 1 }, "Download and prepare"],
  ["this run's scan failed", { lastScan: null, failedScans: 1 }, "Download and prepare"],
])("before and after the first scan: %s", (_, state, control) => {
  useHoudiniStore.setState({ installations: [], installationsScannedAt: null, failedScans: 0, ...(state as object) });
  render(
    <ProjectLaunchControls project={{ id: "p1", houdiniVersion: "20.5.410", packageIds: [] }} debugBuild={false} onPrepare={() => {}} />,
  );
  expect(screen.getByRole("button", { name: control })).toBeTruthy();
});

test("a scan keeps what it found for the next start", async () => {
  const bridge = new FakeBridge().answer("discover_houdini_installations", [{ version: "20.5.410", isValid: true, path: "/opt/hfs20.5.410" }]);
  bridge.install();
  try {
    await useHoudiniStore.getState().discoverInstallations();
    expect(JSON.parse(localStorage.getItem(kLastScanKey)!)).toEqual([{ version: "20.5.410", isValid: true, path: "/opt/hfs20.5.410" }]);
    expect(useHoudiniStore.getState().lastScan).toBeNull();
  } finally {
    uninstallBridge();
    localStorage.clear();
  }
});
