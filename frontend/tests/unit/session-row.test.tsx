// A session row's rename in place (what is sent for what was typed, and when nothing is), its
// state as the user reads it, its console's large outputs, and the tab's ended-session notices.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { FakeBridge, uninstallBridge } from "./fake-bridge";
import { kNoBridgeAccess, SessionRow } from "../../src/features/sessions/SessionRow";
import { PythonConsole } from "../../src/features/sessions/PythonConsole";
import { SessionsView } from "../../src/features/sessions/SessionsView";
import { kShownOutputChars, shownOutput } from "../../src/features/sessions/session-format";
import { useSessionsStore } from "../../src/stores/sessions";
import { scaled } from "./time-scale";
import type { SessionView } from "../../src/lib/bindings";

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge().answer("report_frontend_error", null).answer("sessions_set_name", null).answer("sessions_list", []).install();
});
afterEach(() => {
  cleanup();
  uninstallBridge();
});

const view: SessionView = {
  sessionId: "s1",
  launchNonce: "n",
  pid: 1,
  port: 2,
  state: "running",
  projectId: "p",
  hipFile: "/shots/shot_010.hip",
  activity: null,
  lastHeartbeat: null,
  source: "spawned",
  startedAt: "2025-01-01T00:00:00Z",
  exit: null,
  useDevOverrides: false,
  projectName: "Forest",
  bridgeAccess: true,
};

const row = (session: SessionView) =>
  render(
    <ul>
      <SessionRow session={session} />
    </ul>,
  );

function rename(session: SessionView, typed: string, key: "Enter" | "Escape") {
  row(session);
  fireEvent.click(screen.getByText(session.customName ?? "Forest (shot_010)"));
  const field = screen.getByLabelText("Session name") as HTMLInputElement;
  expect(field.value).toBe(session.customName ?? "Forest (shot_010)");
  expect(field.maxLength).toBe(120);
  fireEvent.change(field, { target: { value: typed } });
  fireEvent.keyDown(field, { key });
  fireEvent.blur(field);
}

test("a new name is sent trimmed, once", async () => {
  rename(view, "  pass 2 ", "Enter");
  await vi.waitFor(() => expect(bridge.called("sessions_set_name")).toHaveLength(1));
  expect(bridge.called("sessions_set_name")[0].args).toEqual({ sessionId: "s1", name: "pass 2" });
});

test("the default title or the project name clears a custom name", async () => {
  rename({ ...view, customName: "Old" }, "Forest", "Enter");
  await vi.waitFor(() => expect(bridge.called("sessions_set_name")).toHaveLength(1));
  expect(bridge.called("sessions_set_name")[0].args).toEqual({ sessionId: "s1", name: null });
});

test("nothing is sent for no change, and Escape cancels", async () => {
  rename(view, "Forest (shot_010)", "Enter");
  cleanup();
  rename(view, "Something", "Escape");
  await new Promise((r) => setTimeout(r, 20));
  expect(bridge.called("sessions_set_name")).toHaveLength(0);
});

test("the console is offered only where a bridge call can reach the session, and says why not", () => {
  row({ ...view, state: "unresponsive", source: "adopted", bridgeAccess: false });
  expect(screen.queryByRole("button", { name: "Python console" })).toBeNull();
  expect(screen.getByTestId("console-unavailable").textContent).toBe(kNoBridgeAccess);
  cleanup();
  row(view);
  expect(screen.getByRole("button", { name: "Python console" })).toBeTruthy();
  expect(screen.queryByTestId("console-unavailable")).toBeNull();
});

test("a session the user stopped reads as stopped; a crash stays a crash", () => {
  const at = "2025-01-01T00:01:00+00:00";
  row({ ...view, state: "exited", exit: { code: -9, kind: "killed", at } });
  expect(screen.getByText("Stopped")).toBeTruthy();
  expect(screen.queryByText("Crashed")).toBeNull();
  cleanup();
  row({ ...view, state: "crashed", exit: { code: -9, kind: "crash", at } });
  expect(screen.getByText("Crashed")).toBeTruthy();
});

// What only a running Houdini has: a connection to this program and a heartbeat whose age counts
// on. A stopped or crashed one keeps its row until the list drops it, without them.
test.each([
  ["running", { state: "running" }, true],
  ["stopped", { state: "exited", exit: { code: null, kind: "killed", at: "2025-01-01T00:01:00+00:00" } }, false],
  ["crashed", { state: "crashed", exit: { code: 3, kind: "crash", at: "2025-01-01T00:01:00+00:00" } }, false],
] as const)("a connected session that is %s", (_, change, live) => {
  const heartbeat = new Date(Date.now() - 5000).toISOString();
  row({ ...view, ...change, source: "adopted", lastHeartbeat: heartbeat });
  expect(screen.queryByText("Connected") !== null).toBe(live);
  expect(screen.getByTestId("session-heartbeat").textContent).toBe(live ? "heartbeat 5s ago" : "heartbeat —");
});

test("a large output shows its start at once and copies whole", async () => {
  const whole = "x".repeat(5_000_000);
  bridge.answer("sessions_exec_python", { stdout: `${whole}\n`, stderr: null, result: null, error: null, traceback: null });
  const writeText = vi.fn(() => Promise.resolve());
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  render(<PythonConsole sessionId="s1" />);
  fireEvent.change(screen.getByLabelText("Python code"), { target: { value: "print('x'*5000000)" } });
  fireEvent.click(screen.getByRole("button", { name: "Run" }));
  // Five megabytes through the fake bridge take a while on a loaded machine.
  const shown = await screen.findByLabelText("Python output", {}, { timeout: scaled(10000) });
  expect(shown.textContent).toBe("x".repeat(kShownOutputChars));
  expect(screen.getByTestId("output-cut").textContent).toContain("Showing the first 20,000 of 5,000,000 characters.");
  fireEvent.click(screen.getByRole("button", { name: "Copy all" }));
  await vi.waitFor(() => expect(writeText).toHaveBeenCalledWith(whole));

  // A short one is shown whole, with nothing to copy.
  cleanup();
  expect(shownOutput("a\uD83D\uDE00b", 2)).toEqual({ text: "a", cut: true, total: 4 });
  expect(shownOutput("abc", 3)).toEqual({ text: "abc", cut: false, total: 3 });
});

test("ended sessions' notices are dismissed together", () => {
  const ended = (sessionId: string) => ({
    kind: "crashed" as const,
    session: { ...view, sessionId, state: "crashed" as const, exit: { code: 3, kind: "crash", at: "2025-01-01T00:01:00+00:00" } },
  });
  useSessionsStore.setState({ sessions: [], ended: [ended("a"), ended("b"), ended("c")] });
  render(<SessionsView />);
  expect(document.querySelectorAll("[data-ended-session-id]")).toHaveLength(3);
  fireEvent.click(screen.getByRole("button", { name: "Dismiss all (3)" }));
  expect(document.querySelectorAll("[data-ended-session-id]")).toHaveLength(0);
  expect(useSessionsStore.getState().ended).toEqual([]);
});
