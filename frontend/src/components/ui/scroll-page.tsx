import type { HTMLAttributes } from "react";
import { cn } from "./cn";

type DivProps = HTMLAttributes<HTMLDivElement>;

/** A page that fills the remaining height; its body scrolls. */
export function ScrollPage({ className, ...props }: DivProps) {
  return <div className={cn("flex min-h-0 flex-1 flex-col overflow-hidden", className)} {...props} />;
}
export function ScrollForm({ className, ...props }: DivProps) {
  return <div className={cn("flex min-h-0 flex-1 flex-col overflow-hidden", className)} {...props} />;
}
export function ScrollBody({ className, ...props }: DivProps) {
  return <div className={cn("min-h-0 flex-1 overflow-y-auto", className)} {...props} />;
}
