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

test("the tab shows its teams loading until the first answer, never \"No teams\" before it", async () => {
  // Every node the tab adds or removes before the answer: a render replaced before the observer
  // is called leaves its nodes in the records, as removed ones if not as added.
  const shownBeforeTheAnswer: string[] = [];
  const note = (records: MutationRecord[]) => {
    for (const record of records)
      for (const node of [...record.addedNodes, ...record.removedNodes]) shownBeforeTheAnswer.push(node.textContent ?? "");
  };
  const watch = new MutationObserver(note);
  watch.observe(document.body, { subtree: true, childList: true, characterData: true });
  let answer: (teams: unknown[]) => void = () => undefined;
  bridge.answer("team_list", () => new Promise((resolve) => (answer = resolve)));
  render(<TeamsView />);
  await act(flush);
  expect(screen.getByRole("status", { name: "Loading teams" })).toBeTruthy();
  expect(bridge.called("team_list")).toHaveLength(1);
  await act(flush);
  note(watch.takeRecords());
  watch.disconnect();
  expect(shownBeforeTheAnswer.filter((text) => text.includes("No teams"))).toEqual([]);
  await act(async () => answer([]));
  await screen.findByText("No teams");
});
