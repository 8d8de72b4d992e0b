// A control used before the popup code has loaded (it loads apart from the window's start): the
// menu opens once the code is there, focus follows only if it stayed, and a press under way is
// not cut in two. Each test starts with the code not loaded.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Component, type ReactNode } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";

type Modules = {
  popups: typeof import("../../src/components/ui/deferred-popups");
  code: typeof import("../../src/components/ui/popup-code");
  menu: typeof import("../../src/components/ui/first-use-menu");
  card: typeof import("../../src/features/projects/ProjectCard");
};
let m: Modules;
// The popup code arrives when the test lets it, or fails to.
let arrive: () => void;
let fail: (error: Error) => void;

async function freshModules() {
  vi.resetModules();
  const arrived = new Promise<void>((done, failed) => {
    arrive = done;
    fail = failed;
  });
  vi.doMock("../../src/components/ui/popup-parts", async () => {
    await arrived;
    return vi.importActual("../../src/components/ui/popup-parts");
  });
  m = {
    popups: await import("../../src/components/ui/deferred-popups"),
    code: await import("../../src/components/ui/popup-code"),
    menu: await import("../../src/components/ui/first-use-menu"),
    card: await import("../../src/features/projects/ProjectCard"),
  };
}

beforeEach(freshModules);
afterEach(cleanup);

// Handlers queued from the events just sent run.
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));
const loaded = () =>
  act(async () => {
    arrive();
    await m.code.loadPopupParts();
  });

function renderCard(onDelete = vi.fn()) {
  render(
    <>
      <m.card.ProjectCard project={{ id: "p1", name: "Forest" }} canEdit onEdit={vi.fn()} onDelete={onDelete} />
      <button type="button">elsewhere</button>
    </>,
  );
  return () => document.querySelector<HTMLElement>("[data-project-card='p1']")!;
}

test.each([
  [
    "a right click on a card",
    () => {
      const card = renderCard();
      fireEvent.contextMenu(card());
    },
    "menuitem",
    "Delete",
  ],
  [
    "a press on a header menu's trigger",
    () => {
      const { DropdownMenuContent, DropdownMenuItem } = m.popups;
      render(
        <m.menu.FirstUseDropdownMenu trigger={<button type="button">User menu</button>}>
          <DropdownMenuContent>
            <DropdownMenuItem>Log out</DropdownMenuItem>
          </DropdownMenuContent>
        </m.menu.FirstUseDropdownMenu>,
      );
      fireEvent.pointerDown(screen.getByRole("button", { name: "User menu" }), { button: 0 });
    },
    "menuitem",
    "Log out",
  ],
  [
    // A tap, or a click that comes with the pointer's arrival, has no hover before it.
    "a press on a card's edition picker",
    async () => {
      // Imported here, from the same fresh modules, so that the other cases do not wait for it.
      const { LaunchButtons } = await import("../../src/features/projects/launch/LaunchButtons");
      render(
        <LaunchButtons
          isReady
          isPreparing={false}
          isLaunching={false}
          launchMode={null}
          hasDevOverrides={false}
          devCount={0}
          debugBuild={false}
          onSetEdition={vi.fn()}
          onLaunch={vi.fn()}
          onPrepare={vi.fn()}
        />,
      );
      fireEvent.pointerDown(screen.getByRole("button", { name: "Houdini edition: Automatic (first match)" }), {
        button: 0,
      });
    },
    "menuitemcheckbox",
    "Houdini FX",
  ],
] as const)("%s opens its menu once the code has loaded", async (_, use, role, item) => {
  await use();
  await settle();
  expect(screen.queryByRole("menu")).toBeNull();
  await loaded();
  expect(await screen.findByRole(role, { name: item })).toBeTruthy();
});

test("the focus a card took from the keyboard follows it to its full form, unless it moved on meanwhile", async () => {
  let card = renderCard();
  const bare = card();
  act(() => bare.focus());
  await loaded();
  await settle();
  expect(card()).not.toBe(bare);
  expect(document.activeElement).toBe(card());
  cleanup();

  await freshModules();
  card = renderCard();
  act(() => card().focus());
  act(() => screen.getByRole("button", { name: "elsewhere" }).focus());
  await loaded();
  await settle();
  expect(document.activeElement).toBe(screen.getByRole("button", { name: "elsewhere" }));
});

test("a press that began while the code loaded ends on the bare control, one click, and the full form follows", async () => {
  const onClick = vi.fn();
  render(
    <m.popups.DeferredTooltip content="Refresh">
      <button type="button" onClick={onClick}>
        Refresh
      </button>
    </m.popups.DeferredTooltip>,
  );
  const bare = screen.getByRole("button", { name: "Refresh" });
  fireEvent.pointerEnter(bare);
  await settle();
  fireEvent.pointerDown(bare, { button: 0 });
  await loaded();
  await settle();
  expect(screen.getByRole("button", { name: "Refresh" })).toBe(bare);
  fireEvent.pointerUp(bare, { button: 0 });
  fireEvent.click(bare);
  await settle();
  expect(onClick).toHaveBeenCalledTimes(1);
  expect(screen.getByRole("button", { name: "Refresh" })).not.toBe(bare);
});

class Boundary extends Component<{ children: ReactNode }, { error: Error | null }> {
  state = { error: null as Error | null };
  static getDerivedStateFromError(error: Error) {
    return { error };
  }
  render() {
    return this.state.error ? <p>failed: {this.state.error.message}</p> : this.props.children;
  }
}

test("popup code that cannot load fails the control as a view's code would", async () => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  render(
    <Boundary>
      <m.card.ProjectCard project={{ id: "p1", name: "Forest" }} canEdit onEdit={vi.fn()} onDelete={vi.fn()} />
    </Boundary>,
  );
  fireEvent.contextMenu(document.querySelector("[data-project-card='p1']")!);
  await act(async () => {
    fail(new Error("chunk missing"));
    await m.code.loadPopupParts().catch(() => undefined);
  });
  // The test runner wraps the import's error in its own.
  expect(await screen.findByText(/^failed: /)).toBeTruthy();
});
