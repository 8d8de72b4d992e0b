// The Teams tab across a switch of organization: a team's page opened in one organization is not
// carried into the next one.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { TeamsView } from "../../src/features/teams/TeamsView";
import { useScopeStore } from "../../src/stores/scope";
import { useTeamsStore } from "../../src/stores/teams";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import { organization, team } from "./org-records";

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    // Both organizations have a team of the same slug, so that a mix-up would go unnoticed.
    .answer("team_list", () => [team("fx")])
    .answer("team_list_members", { members: [], available: [] })
    .install();
  useScopeStore.setState({
    scope: { kind: "organization", slug: "north" },
    organizations: [organization("north"), organization("south")],
  });
});
afterEach(() => {
  cleanup();
  uninstallBridge();
  useTeamsStore.getState().resetAll();
  useScopeStore.setState({ scope: { kind: "personal" }, organizations: [] });
});

test("a team's page open at a switch of organization closes, and its members are not asked of the next one", async () => {
  render(<TeamsView />);
  fireEvent.click(await screen.findByRole("button", { name: /Team fx/ }));
  await screen.findByText("Team settings");
  await act(flush);
  act(() => useScopeStore.setState({ scope: { kind: "organization", slug: "south" } }));
  await act(flush);
  expect(bridge.called("team_list_members").map((c) => c.args.orgSlug)).toEqual(["north"]);
  expect(screen.queryByText("Team settings")).toBeNull();
  await screen.findByRole("button", { name: /Team fx/ });
});

test("an organization's teams as last loaded come back with it, beside the failure when the service is down", async () => {
  render(<TeamsView />);
  await screen.findByRole("button", { name: /Team fx/ });
  // The Projects tab empties the organization's lists when the personal scope is entered.
  act(() => {
    useScopeStore.setState({ scope: { kind: "personal" } });
    useTeamsStore.getState().reset();
  });
  bridge.reject("team_list", "Couldn't connect to server");
  act(() => useScopeStore.setState({ scope: { kind: "organization", slug: "north" } }));
  await act(flush);
  screen.getByText("Couldn't load teams");
  screen.getByRole("button", { name: /Team fx/ });
  expect(screen.queryByText("No teams")).toBeNull();
});
