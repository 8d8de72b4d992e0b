// A group of project cards that can be reordered by dragging their grip (or with the keyboard),
// or a plain list when it may not be. Until a grip is first used (the pointer over it, its focus
// or a press), the list is plain and the grips bare: the drag-and-drop kit loads once the list
// has been painted and mounts at that first use, so that it adds nothing to the first screen.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";
import { afterNextPaint } from "../../lib/after-paint";
import { reportUiError } from "../../stores/report";
import { DragHandle } from "./ProjectCard";
import type { GripUse } from "./SortableList";

type SortableModule = typeof import("./SortableList");
let sortableModule: SortableModule | null = null;
let loading: Promise<SortableModule> | null = null;

function loadSortable(): Promise<SortableModule> {
  loading ??= import("./SortableList").then(
    (module) => (sortableModule = module),
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

/** The grip's press, to be repeated on the reorderable list's grip unless it ends first. */
function heldPress(event: ReactPointerEvent): GripUse["press"] {
  const { pointerId, pointerType, isPrimary, button, buttons, clientX, clientY, screenX, screenY } = event;
  const press = {
    init: { pointerId, pointerType, isPrimary, button, buttons, clientX, clientY, screenX, screenY },
    released: false,
  };
  const release = () => {
    press.released = true;
    document.removeEventListener("pointerup", release, true);
    document.removeEventListener("pointercancel", release, true);
  };
  document.addEventListener("pointerup", release, true);
  document.addEventListener("pointercancel", release, true);
  return press;
}

export function SortableGroup({
  ids,
  sortable,
  renderItem,
  onReorder,
  shownCount,
}: {
  ids: string[];
  sortable: boolean;
  renderItem: (id: string, handle: ReactNode) => ReactNode;
  onReorder: (orderedIds: string[]) => void;
  /** Only the first this many items are rendered; all when absent. */
  shownCount?: number;
}) {
  const [used, setUsed] = useState(false);
  const firstUse = useRef<GripUse | null>(null);
  // One bare grip per card for the life of the list, so that a card rendered with the same data
  // is given the same grip.
  const bareGrips = useRef(new Map<string, ReactNode>()).current;
  useEffect(() => {
    if (!sortable || used) return;
    return afterNextPaint(() => void loadSortable().catch(() => undefined));
  }, [sortable, used]);

  if (sortable && used && sortableModule) {
    const { SortableList } = sortableModule;
    return (
      <SortableList ids={ids} renderItem={renderItem} onReorder={onReorder} shownCount={shownCount} firstUse={firstUse} />
    );
  }
  const use = (next: GripUse) => {
    firstUse.current = next;
    loadSortable().then(
      () => setUsed(true),
      (error) => reportUiError("Failed to load project reordering", error, { toast: false }),
    );
  };
  const bareGrip = (id: string) => {
    let grip = bareGrips.get(id);
    if (grip === undefined) {
      grip = (
        <DragHandle
          aria-roledescription="sortable"
          onPointerEnter={() => use({ id, focus: false })}
          onFocus={() => use({ id, focus: true })}
          onPointerDown={(event: ReactPointerEvent) => {
            if (event.button === 0) use({ id, focus: false, press: heldPress(event) });
          }}
        />
      );
      bareGrips.set(id, grip);
    }
    return grip;
  };
  const shown = shownCount === undefined ? ids : ids.slice(0, shownCount);
  return (
    <ul className="space-y-2">
      {shown.map((id) => (
        <li key={id}>{renderItem(id, sortable ? bareGrip(id) : null)}</li>
      ))}
    </ul>
  );
}
