// Times shown relative to now ("5m ago", "12s ago") go stale while nothing in the stores
// changes; the views that show them render again on a clock instead.
import { useEffect, useState } from "react";

/** Renders the calling component again every `intervalMs` while it is mounted. */
export function useTick(intervalMs: number): void {
  const [, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((t) => t + 1), intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs]);
}
