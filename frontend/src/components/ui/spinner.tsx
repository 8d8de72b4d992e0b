import { LoaderCircle } from "lucide-react";
import { cn } from "./cn";

const kSizes = { sm: "size-3", md: "size-4", lg: "size-6" } as const;

export function Spinner({
  size = "md",
  label,
  className,
}: {
  size?: keyof typeof kSizes;
  label?: string;
  className?: string;
}) {
  return (
    <span className={cn("inline-flex items-center gap-2", className)}>
      <LoaderCircle className={cn("animate-spin", kSizes[size])} aria-hidden="true" />
      {label && <span>{label}</span>}
    </span>
  );
}
