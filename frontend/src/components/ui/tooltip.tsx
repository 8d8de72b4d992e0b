import * as TooltipPrimitive from "@radix-ui/react-tooltip";
import type { ReactElement, ReactNode } from "react";
import { cn } from "./cn";
import { bareUntilUsed, useFirstUse, withFullRef } from "./first-use";

const kBorders = {
  primary: "border-primary/60",
  yellow: "border-yellow-500/60",
  amber: "border-amber-500/60",
  sky: "border-sky-500/60",
  destructive: "border-destructive/60",
} as const;

export const TooltipProvider = ({ children }: { children: ReactNode }) => (
  <TooltipPrimitive.Provider delayDuration={250}>{children}</TooltipPrimitive.Provider>
);

type TooltipProps = {
  content: ReactNode;
  children: ReactNode;
  side?: "top" | "bottom" | "left" | "right";
  /** The bordered form in popover colours, with the border in this colour. */
  bordered?: keyof typeof kBorders;
};

export function Tooltip({ content, children, side = "top", bordered }: TooltipProps) {
  return (
    <TooltipPrimitive.Root delayDuration={250}>
      <TooltipPrimitive.Trigger asChild>{children}</TooltipPrimitive.Trigger>
      <TooltipPrimitive.Portal>
        <TooltipPrimitive.Content
          side={side}
          sideOffset={4}
          className={cn(
            "z-50 max-w-56 animate-tooltip-in rounded-sm px-2 py-1 text-[11px] break-words",
            bordered
              ? cn("border bg-popover text-popover-foreground", kBorders[bordered])
              : "bg-primary text-primary-foreground",
          )}
        >
          {content}
        </TooltipPrimitive.Content>
      </TooltipPrimitive.Portal>
    </TooltipPrimitive.Root>
  );
}

/**
 * The same tooltip for a control repeated on every row of a list: it mounts on the control's
 * first hover or focus. The control is rendered anew at that moment, so it must keep no state of
 * its own.
 */
export function DeferredTooltip({ children, ...props }: TooltipProps & { children: ReactElement }) {
  const use = useFirstUse();
  if (!use.used) return bareUntilUsed(children, use);
  return <Tooltip {...props}>{withFullRef(children, use)}</Tooltip>;
}
