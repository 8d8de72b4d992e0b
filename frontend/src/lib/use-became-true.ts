import { useState } from "react";

/** Whether `value` has been true at any render so far: for views that load on first use and stay. */
export function useBecameTrue(value: boolean): boolean {
  const [became, setBecame] = useState(value);
  if (value && !became) setBecame(true);
  return became || value;
}
