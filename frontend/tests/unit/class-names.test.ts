// Class names: joining skips the merger only where it would change nothing.
import { clsx } from "clsx";
import { twMerge } from "tailwind-merge";
import { expect, test } from "vitest";
import { buttonClasses, type ButtonSize, type ButtonVariant } from "../../src/components/ui/button";
import { mayOverride } from "../../src/components/ui/class-overrides";
import { cn } from "../../src/components/ui/cn";

// Lists a later class overrides: each must come out as the merger has it.
const kOverrides: string[][] = [
  ["bg-primary text-primary-foreground shadow hover:bg-primary/90", "bg-amber-500 text-white hover:bg-amber-600"],
  ["text-sm", "text-xs"],
  ["text-sm", "text-[11px]"],
  ["leading-none", "text-sm"],
  ["px-3 py-1", "p-0"],
  ["pl-2", "px-4"],
  ["-mx-1", "m-0"],
  ["top-2 left-2", "inset-0"],
  ["w-full h-9", "size-4"],
  ["min-w-0", "min-w-[900px]"],
  ["shrink-0", "flex-1"],
  ["inline-flex", "hidden"],
  ["relative", "absolute"],
  ["overflow-hidden", "line-clamp-2"],
  ["border", "border-0"],
  ["border-t", "border-2"],
  ["border-input", "border-yellow-500"],
  ["focus-visible:ring-[3px]", "focus-visible:ring-2"],
  ["focus-visible:ring-ring/50", "focus-visible:ring-destructive/20"],
  ["hover:md:bg-a", "md:hover:bg-b"],
  ["font-medium", "font-bold"],
  ["rounded-md", "rounded-t-none"],
  ["gap-x-4", "gap-2"],
  ["overflow-y-auto", "overflow-hidden"],
  ["text-foreground", "text-[var(--x)]"],
  ["bg-card", "!bg-card", "bg-card"],
  ["[mask-type:luminance]", "[mask-type:alpha]"],
  ["flex", "flex"],
  ["-translate-x-1/2", "translate-none"],
];

// Lists without overrides, as the first screen's components write them.
const kPlain: string[][] = [
  ["relative flex items-center gap-3 overflow-hidden rounded-lg border bg-card px-3 py-3 text-left", "cursor-pointer hover:bg-accent/40", "min-h-16", "border-yellow-500"],
  [
    "flex h-9 w-full min-w-0 rounded-md border border-input bg-transparent px-3 py-1 text-base shadow-sm outline-none md:text-sm dark:bg-input/30",
    "placeholder:text-muted-foreground disabled:cursor-not-allowed disabled:opacity-50",
    "focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 focus-visible:outline-none",
    "aria-invalid:border-destructive aria-invalid:ring-destructive/20",
    "pl-8",
  ],
  ["inline-flex items-center rounded-md border px-2.5 py-0.5 text-xs font-semibold", "border-transparent bg-secondary text-secondary-foreground"],
  ["relative px-3 text-sm font-medium", "text-foreground"],
  ["animate-pulse rounded-md bg-accent", "h-16 w-full"],
  ["p-6 pt-0"],
  ["flex flex-1 flex-col", "grid-cols-2 shrink-0"],
  ["text-sm/6 font-mono truncate whitespace-nowrap"],
  ["fixed left-1/2 top-1/2 z-50 grid w-full max-w-lg -translate-x-1/2 -translate-y-1/2 gap-4 border bg-background p-6 shadow-lg sm:rounded-lg"],
];

test("a list with an override comes out as the merger has it", () => {
  for (const list of kOverrides) {
    expect(mayOverride(clsx(list).split(" ")), list.join(" | ")).toBe(true);
    expect(cn(...list), list.join(" | ")).toBe(twMerge(clsx(list)));
  }
});

test("a list without overrides is joined as it is, as the merger would", () => {
  for (const list of kPlain) {
    expect(mayOverride(clsx(list).split(" ")), list.join(" | ")).toBe(false);
    expect(cn(...list), list.join(" | ")).toBe(twMerge(clsx(list)));
  }
  expect(cn("a  b", false, undefined, ["c", { d: true, e: false }])).toBe("a b c d");
});

test("no button's own classes override each other", () => {
  const variants: ButtonVariant[] = ["default", "destructive", "outline", "secondary", "ghost", "link"];
  const sizes: ButtonSize[] = ["default", "sm", "lg", "icon"];
  for (const variant of variants) {
    for (const size of sizes) expect(mayOverride(buttonClasses(variant, size).split(" ")), `${variant} ${size}`).toBe(false);
  }
});
