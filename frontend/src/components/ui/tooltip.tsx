import * as TooltipPrimitive from "@radix-ui/react-tooltip";
import type { ReactNode } from "react";
import { cn } from "./cn";

const kBorders = {
  primary: "border-primary/60",
  yellow: "border-yellow-500/60",
  amber: "border-amber-500/60",
  sky: "border-sky-500/60",
  destructive: "border-destructive/60",
} as const;

type TooltipProps = {
  content: ReactNode;
  children: ReactNode;
  side?: "top" | "bottom" | "left" | "right";
  /** The bordered form in popover colours, with the border in this colour. */
  bordered?: keyof typeof kBorders;
};

// Each tooltip brings its own provider: the window has none at its root, so that the primitives
// stay off the page's start.
export function Tooltip({ content, children, side = "top", bordered }: TooltipProps) {
  return (
    <TooltipPrimitive.Provider delayDuration={250}>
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
    </TooltipPrimitive.Provider>
  );
}
