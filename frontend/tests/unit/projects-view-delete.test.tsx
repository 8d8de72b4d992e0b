// Deleting a project from the Projects tab: the confirmation names the Houdini sessions of the
// project that still run, since deleting the project leaves them open.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, expect, test, vi } from "vitest";
import { loadPopupParts } from "../../src/components/ui/popup-code";
import { ProjectsView } from "../../src/features/projects/ProjectsView";
import type { Project, SessionView } from "../../src/lib/bindings";
import { useProjectsStore } from "../../src/stores/projects";
import { useSessionsStore } from "../../src/stores/sessions";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";

const forest = { id: "p1", name: "Forest", houdiniVersion: "20.5.410", packageIds: [], syncStatus: "synced" } as unknown as Project;
const session = (sessionId: string, projectId: string, state: SessionView["state"]) =>
  ({ sessionId, projectId, state }) as unknown as SessionView;

beforeAll(() => loadPopupParts());
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  new FakeBridge().answer("report_frontend_error", null).answer("get_projects", [forest]).install();
});
afterEach(() => {
  cleanup();
  uninstallBridge();
  useProjectsStore.getState().reset();
  useSessionsStore.setState({ sessions: [] });
});

test.each([
  [[], "This action cannot be undone.", "still running"],
  [
    [session("s1", "p1", "running"), session("s2", "p1", "crashed"), session("s3", "other", "running")],
    "Houdini is still running for this project: it stays open",
    "sessions are",
  ],
  [
    [session("s1", "p1", "running"), session("s2", "p1", "unresponsive")],
    "2 Houdini sessions are still running for this project: they stay open",
    "Houdini is",
  ],
])("the confirmation counts the project's running sessions (%#)", async (sessions, shown, absent) => {
  useSessionsStore.setState({ sessions });
  render(<ProjectsView />);
  await act(flush);
  const card = await vi.waitFor(() => {
    const found = document.querySelector<HTMLElement>("[data-project-card='p1']");
    if (!found) throw new Error("no card yet");
    return found;
  });
  fireEvent.contextMenu(card);
  fireEvent.click(screen.getByRole("menuitem", { name: "Delete" }));
  const dialog = await screen.findByRole("alertdialog");
  expect(dialog.textContent).toContain(shown);
  expect(dialog.textContent).not.toContain(absent);
});
