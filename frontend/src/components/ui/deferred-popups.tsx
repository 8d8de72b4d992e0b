// The menu and tooltip parts for views of the window's first screen: the same components as
// dropdown-menu.tsx and tooltip.tsx, drawn from the popup code (popup-code.ts), so that these
// views can be parsed and shown before it. They are rendered once a control has been used, which
// first loads that code; a part rendered earlier waits for it under the nearest Suspense.
import { createElement, use, type Attributes, type ComponentProps, type ComponentType, type ReactElement } from "react";
import { bareUntilUsed, useFirstUse, withFullRef } from "./first-use";
import { loadedPopupParts, loadPopupParts, type PopupParts } from "./popup-code";

function popupPart<K extends keyof PopupParts>(name: K) {
  type Props = ComponentProps<PopupParts[K]>;
  const Part = (props: Props) => {
    const parts = loadedPopupParts() ?? use(loadPopupParts());
    return createElement(parts[name] as ComponentType<Props>, props as Attributes & Props);
  };
  Part.displayName = name;
  return Part;
}

export const DropdownMenu = popupPart("DropdownMenu");
export const DropdownMenuTrigger = popupPart("DropdownMenuTrigger");
export const DropdownMenuContent = popupPart("DropdownMenuContent");
export const DropdownMenuItem = popupPart("DropdownMenuItem");
export const DropdownMenuLabel = popupPart("DropdownMenuLabel");
export const DropdownMenuSeparator = popupPart("DropdownMenuSeparator");
export const Tooltip = popupPart("Tooltip");

/**
 * The tooltip for a control on the first screen or repeated on every row of a list: it mounts
 * on the control's first hover or focus. The control is rendered anew at that moment, so it must
 * keep no state of its own.
 */
export function DeferredTooltip({ children, ...props }: ComponentProps<typeof Tooltip> & { children: ReactElement }) {
  const firstUse = useFirstUse();
  if (!firstUse.used) return bareUntilUsed(children, firstUse);
  return <Tooltip {...props}>{withFullRef(children, firstUse)}</Tooltip>;
}
