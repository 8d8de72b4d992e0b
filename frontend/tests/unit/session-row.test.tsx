// A session row's rename in place: what is sent for what was typed, and when nothing is.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { FakeBridge, uninstallBridge } from "./fake-bridge";
import { kNoBridgeAccess, SessionRow } from "../../src/features/sessions/SessionRow";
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

function rename(session: SessionView, typed: string, key: "Enter" | "Escape") {
  render(
    <ul>
      <SessionRow session={session} />
    </ul>,
  );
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
  const row = (session: SessionView) =>
    render(
      <ul>
        <SessionRow session={session} />
      </ul>,
    );
  row({ ...view, state: "unresponsive", source: "adopted", bridgeAccess: false });
  expect(screen.queryByRole("button", { name: "Python console" })).toBeNull();
  expect(screen.getByTestId("console-unavailable").textContent).toBe(kNoBridgeAccess);
  cleanup();
  row(view);
  expect(screen.getByRole("button", { name: "Python console" })).toBeTruthy();
  expect(screen.queryByTestId("console-unavailable")).toBeNull();
});
