// A menu whose trigger is on screen from the window's first paint (the header's, a card's launch
// buttons): its popup machinery mounts at the trigger's first use rather than with the window. A
// press on the bare trigger opens the menu at once, as the full trigger's would, so the first use
// takes no second press; keyboard focus mounts the full trigger, which then takes the keys.
import { cloneElement, useState, type PointerEvent, type ReactElement, type ReactNode } from "react";
import { DropdownMenu, DropdownMenuTrigger, Tooltip } from "./deferred-popups";
import { bareUntilUsed, useFirstUse, withFullRef } from "./first-use";

type TriggerProps = { onPointerDown?: (event: PointerEvent<HTMLElement>) => void };

export function FirstUseDropdownMenu({
  trigger,
  tooltip,
  children,
}: {
  trigger: ReactElement<TriggerProps>;
  /** The trigger's tooltip, when it has one. */
  tooltip?: ReactNode;
  /** The menu's content. */
  children: ReactNode;
}) {
  const use = useFirstUse();
  const [open, setOpen] = useState(false);
  if (use.used) {
    const full = <DropdownMenuTrigger asChild>{withFullRef(trigger, use)}</DropdownMenuTrigger>;
    return (
      <DropdownMenu open={open} onOpenChange={setOpen}>
        {tooltip === undefined ? full : <Tooltip content={tooltip}>{full}</Tooltip>}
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
