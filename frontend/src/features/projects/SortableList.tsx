// The reorderable form of a group of project cards: each card's grip drags it (with the pointer
// or the keyboard). It loads with its drag-and-drop kit when a grip is first used, and takes over
// what that first use began: the grip's focus, or a press still held.
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import {
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { useLayoutEffect, useRef, type ReactNode, type RefObject } from "react";
import { movedIds } from "./project-list";
import { DragHandle } from "./ProjectCard";

/** A first use of a grip in the plain list, for the reorderable list to carry on. */
export type GripUse = {
  id: string;
  focus: boolean;
  /** A press on the grip: how to repeat it, and whether it has ended meanwhile. */
  press?: { init: PointerEventInit; released: boolean };
};

export type SortableListProps = {
  ids: string[];
  renderItem: (id: string, handle: ReactNode) => ReactNode;
  onReorder: (orderedIds: string[]) => void;
  /** Only the first this many items are rendered; all when absent. */
  shownCount?: number;
  firstUse: RefObject<GripUse | null>;
};

function SortableItem({
  id,
  grip,
  render,
}: {
  id: string;
  grip: (element: HTMLElement | null) => void;
  render: (handle: ReactNode) => ReactNode;
}) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } =
    useSortable({ id });
  const ref = (element: HTMLElement | null) => {
    setActivatorNodeRef(element);
    grip(element);
  };
  return (
    <li
      ref={setNodeRef}
      style={{
        transform: CSS.Transform.toString(transform),
        transition,
        opacity: isDragging ? 0.9 : undefined,
        zIndex: isDragging ? 10 : undefined,
        position: "relative",
      }}
    >
      {render(<DragHandle ref={ref} {...attributes} {...listeners} />)}
    </li>
  );
}

export function SortableList({ ids, renderItem, onReorder, shownCount, firstUse }: SortableListProps) {
  const shown = shownCount === undefined ? ids : ids.slice(0, shownCount);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const grips = useRef(new Map<string, HTMLElement>()).current;
  useLayoutEffect(() => {
    const use = firstUse.current;
    firstUse.current = null;
    const grip = use ? grips.get(use.id) : undefined;
    if (!use || !grip) return;
    if (use.focus) grip.focus();
    // The press began on the plain grip, which is gone: the same press on this one lets the
    // pointer's further moves drag the card.
    if (use.press && !use.press.released) {
      grip.dispatchEvent(new PointerEvent("pointerdown", { ...use.press.init, bubbles: true, cancelable: true }));
    }
  }, [firstUse, grips]);
  const onDragEnd = (event: DragEndEvent) => {
    const next = movedIds(ids, String(event.active.id), event.over ? String(event.over.id) : null);
    if (next) onReorder(next);
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        <ul className="space-y-2">
          {shown.map((id) => (
            <SortableItem
              key={id}
              id={id}
              grip={(element) => (element ? grips.set(id, element) : grips.delete(id))}
              render={(handle) => renderItem(id, handle)}
            />
          ))}
        </ul>
      </SortableContext>
    </DndContext>
  );
}
