// A menu whose trigger is on screen from the window's first paint (the header's): its popup
// machinery mounts at the trigger's first use rather than with the window. A press on the bare
// trigger opens the menu at once, as the full trigger's would, so the first use takes no second
// press; keyboard focus mounts the full trigger, which then takes the keys.
import { cloneElement, useState, type PointerEvent, type ReactElement, type ReactNode } from "react";
import { DropdownMenu, DropdownMenuTrigger } from "./deferred-popups";
import { bareUntilUsed, useFirstUse, withFullRef } from "./first-use";

type TriggerProps = { onPointerDown?: (event: PointerEvent<HTMLElement>) => void };

export function FirstUseDropdownMenu({
  trigger,
  children,
}: {
  trigger: ReactElement<TriggerProps>;
  /** The menu's content. */
  children: ReactNode;
}) {
  const use = useFirstUse();
  const [open, setOpen] = useState(false);
  if (use.used) {
    return (
      <DropdownMenu open={open} onOpenChange={setOpen}>
        <DropdownMenuTrigger asChild>{withFullRef(trigger, use)}</DropdownMenuTrigger>
        {children}
      </DropdownMenu>
    );
  }
  const pressable = cloneElement(trigger, {
    onPointerDown: (event: PointerEvent<HTMLElement>) => {
      trigger.props.onPointerDown?.(event);
      // A plain left press, as the full trigger takes it; the focus stays where it was.
      if (event.button !== 0 || event.ctrlKey) return;
      event.preventDefault();
      use.markUsed(false);
      setOpen(true);
    },
  });
  return bareUntilUsed(pressable, use, {
    props: { "aria-haspopup": "menu", "aria-expanded": false, "data-state": "closed" },
  });
}
