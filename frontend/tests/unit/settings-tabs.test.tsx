// The Settings dialog's tabs: the Updates card's texts with the version the program reports, and
// the team sync interval from its menu to the background sync, "Manual only" included.
import { cleanup, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { useTeamSync } from "../../src/features/shell/use-team-sync";
import { ClaudeCodeCards } from "../../src/features/settings/ClaudeCodeCards";
import { GeneralTab } from "../../src/features/settings/GeneralTab";
import { UpdatesTab } from "../../src/features/settings/UpdatesTab";
import { useSettingsStore } from "../../src/stores/settings";
import { useSyncStore } from "../../src/stores/sync";
import { FakeBridge, uninstallBridge } from "./fake-bridge";

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    .answer("plugin:app|version", "0.49.3")
    .answer("sync_shared_projects", { projects: [], updatedIds: [] })
    .answer("start_background_sync", null)
    .answer("stop_background_sync", null)
    .install();
});
afterEach(() => {
  cleanup();
  uninstallBridge();
  useSyncStore.getState().reset();
  localStorage.clear();
});

test("the Updates card is titled App Updates and names the running version", async () => {
  render(
    <UpdatesTab />,
  );
  expect(screen.getByText("App Updates")).toBeTruthy();
  await screen.findByText("Current version: 0.49.3");
});

test("Manual only is stored as 0 and starts the organization's background sync with 0", async () => {
  render(
    <GeneralTab />,
  );
  const menu = screen.getByRole<HTMLSelectElement>("combobox", { name: "Team Sync Interval" });
  fireEvent.change(menu, { target: { value: "0" } });
  expect(useSettingsStore.getState().syncIntervalSeconds).toBe(0);
  expect(menu.selectedOptions[0].text).toBe("Manual only");

  const { unmount } = renderHook(() => useTeamSync({ kind: "organization", slug: "acme" }));
  await waitFor(() => expect(bridge.called("start_background_sync")).toHaveLength(1));
  expect(bridge.called("start_background_sync")[0].args).toEqual({ orgSlug: "acme", intervalSeconds: 0 });
  unmount();

  fireEvent.change(menu, { target: { value: "60" } });
  expect(useSettingsStore.getState().syncIntervalSeconds).toBe(60);
});

test("the Claude Code card names the skill its plugin adds", () => {
  render(<ClaudeCodeCards />);
  expect(document.body.textContent).toContain("The plugin also adds a zel-manifest skill");
});
