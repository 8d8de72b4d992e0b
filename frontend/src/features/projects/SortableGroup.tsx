// A group of project cards that can be reordered by dragging their grip (or with the keyboard),
// or a plain list when it may not be.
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
import type { ReactNode } from "react";
import { movedIds } from "./project-list";
import { DragHandle } from "./ProjectCard";

function SortableItem({ id, render }: { id: string; render: (handle: ReactNode) => ReactNode }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } =
    useSortable({ id });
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
      {render(<DragHandle ref={setActivatorNodeRef} {...attributes} {...listeners} />)}
    </li>
  );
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
  const shown = shownCount === undefined ? ids : ids.slice(0, shownCount);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  if (!sortable) {
    return (
      <ul className="space-y-2">
        {shown.map((id) => (
          <li key={id}>{renderItem(id, null)}</li>
        ))}
      </ul>
    );
  }
  const onDragEnd = (event: DragEndEvent) => {
    const next = movedIds(ids, String(event.active.id), event.over ? String(event.over.id) : null);
    if (next) onReorder(next);
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        <ul className="space-y-2">
          {shown.map((id) => (
            <SortableItem key={id} id={id} render={(handle) => renderItem(id, handle)} />
          ))}
        </ul>
      </SortableContext>
    </DndContext>
  );
}
