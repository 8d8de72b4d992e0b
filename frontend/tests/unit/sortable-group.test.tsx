// A reorderable group starts as a plain list and mounts its drag and drop at the first use of a
// grip, which then works as if it had been there all along: focus stays on the grip, and a
// press begun on the plain grip drags the card.
import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { SortableGroup } from "../../src/features/projects/SortableGroup";
import { scaled } from "./time-scale";

afterEach(cleanup);

function renderGroup() {
  const onReorder = vi.fn();
  render(
    <SortableGroup
      ids={["a", "b", "c"]}
      sortable
      onReorder={onReorder}
      renderItem={(id, handle) => (
        <div data-card={id}>
          {handle}
          {id}
        </div>
      )}
    />,
  );
  return onReorder;
}

const grip = (id: string) => document.querySelector<HTMLElement>(`[data-card='${id}'] [aria-label='Reorder project']`)!;
// The drag-and-drop kit describes its grips for assistive technology; the plain grips are bare.
const mounted = () => grip("a").hasAttribute("aria-describedby");
function clickReachesThePage(): boolean {
  let reached = false;
  const note = () => (reached = true);
  document.body.addEventListener("click", note);
  document.body.click();
  document.body.removeEventListener("click", note);
  return reached;
}

// The kit's code is loaded on first use, which on a busy machine can take a while.
const kLoad = { timeout: scaled(15000) };

test("the grips are plain until one is used, and a focused grip keeps the focus", async () => {
  renderGroup();
  expect(mounted()).toBe(false);
  act(() => grip("b").focus());
  await waitFor(() => expect(mounted()).toBe(true), kLoad);
  expect(document.activeElement).toBe(grip("b"));
});

test("a press on a plain grip goes on as a drag once the group is reorderable", async () => {
  renderGroup();
  const start = { button: 0, buttons: 1, isPrimary: true, pointerId: 1, clientX: 10, clientY: 10 };
  fireEvent.pointerDown(grip("c"), start);
  await waitFor(() => expect(mounted()).toBe(true), kLoad);
  act(() => {
    document.dispatchEvent(new PointerEvent("pointermove", { ...start, clientY: 40, bubbles: true }));
  });
  await waitFor(() => expect(grip("c").getAttribute("aria-pressed")).toBe("true"));
  act(() => {
    document.dispatchEvent(new PointerEvent("pointerup", { ...start, clientY: 40, bubbles: true }));
  });
  expect(grip("c").getAttribute("aria-pressed")).toBeNull();
  // For a moment after a drop the kit swallows every click on the page (the one that ends a
  // drag must not press what lies under it). The next test, or the next file in this window,
  // clicks: the test ends once clicks reach the page again.
  await waitFor(() => expect(clickReachesThePage()).toBe(true));
});

test("a press released before the group is reorderable starts no drag", async () => {
  renderGroup();
  const start = { button: 0, buttons: 1, isPrimary: true, pointerId: 1, clientX: 10, clientY: 10 };
  fireEvent.pointerDown(grip("a"), start);
  fireEvent.pointerUp(grip("a"), start);
  await waitFor(() => expect(mounted()).toBe(true), kLoad);
  act(() => {
    document.dispatchEvent(new PointerEvent("pointermove", { ...start, buttons: 0, clientY: 40, bubbles: true }));
  });
  expect(grip("a").getAttribute("aria-pressed")).toBeNull();
});
