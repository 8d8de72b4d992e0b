// The product word in two tones.
import { cn } from "./ui/cn";

export const kBrandFirst = "Bracken";
export const kBrandRest = "fold";

export function BrandWord({ firstClass, restClass, className }: { firstClass: string; restClass: string; className?: string }) {
  return (
    <span className={className}>
      <span className={firstClass}>{kBrandFirst}</span>
      <span className={cn(restClass)}>{kBrandRest}</span>
    </span>
  );
}
