import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";
import { mayOverride } from "./class-overrides";

// Components render the same few lists over and over: each is worked out once.
const kRemembered = 1000;
const remembered = new Map<string, string>();

/**
 * Joins class names, skipping the empty ones; where two Tailwind classes set the same property
 * (a component's base `w-full` and a caller's `w-[900px]`), the later one wins. Lists without
 * such a pair are only joined: merging is costly the first time, and the first screen has none.
 */
export function cn(...classes: ClassValue[]): string {
  const joined = clsx(classes);
  let result = remembered.get(joined);
  if (result === undefined) {
    const tokens = joined.split(/\s+/).filter((token) => token !== "");
    result = mayOverride(tokens) ? twMerge(joined) : tokens.join(" ");
    if (remembered.size >= kRemembered) remembered.clear();
    remembered.set(joined, result);
  }
  return result;
}
