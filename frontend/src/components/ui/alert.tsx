import type { ReactNode } from "react";
import { cn } from "./cn";

const kVariants = {
  info: { box: "border-primary/30 bg-primary/5", title: "text-foreground" },
  warning: { box: "border-amber-500/30 bg-amber-500/5", title: "text-amber-500 dark:text-amber-400" },
  error: { box: "border-destructive/30 bg-destructive/5", title: "text-destructive" },
  success: { box: "border-green-500/30 bg-green-500/5", title: "text-green-500" },
} as const;

export function Alert({
  variant = "info",
  title,
  children,
  className,
}: {
  variant?: keyof typeof kVariants;
  title?: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  const look = kVariants[variant];
  return (
    <div role="alert" className={cn("flex flex-col gap-1 rounded-lg border p-3", look.box, className)}>
      {title && <div className={cn("text-sm font-medium", look.title)}>{title}</div>}
      {children && <div className="text-xs text-muted-foreground">{children}</div>}
    </div>
  );
}
