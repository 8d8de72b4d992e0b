import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/**
 * Joins class names, skipping the empty ones; where two Tailwind classes set the same property
 * (a component's base `w-full` and a caller's `w-[900px]`), the later one wins.
 */
export function cn(...classes: ClassValue[]): string {
  return twMerge(clsx(classes));
}
