// React's takeover of the root from the shell snapshot the page painted before its scripts
// (paint-snapshot.ts): the view's first render waits until the start-up has settled which screen
// the window shows, so that the snapshot gives way to that screen in one commit rather than to
// the initialising screen first.
import type { SnapshotPaint } from "./paint-snapshot";
export { snapshotPaint } from "./paint-snapshot";
import { useAuthStore } from "../stores/auth";

/** A start-up that never settles still gets its window after this long. */
export const kSnapshotHoldLatestMs = 3000;

/**
 * Calls `mount` at once unless the page painted the snapshot; over a painted snapshot, once the
 * auth check has settled (at the latest after kSnapshotHoldLatestMs).
 */
export function mountOverSnapshot(paint: SnapshotPaint | null, mount: () => void): void {
  if (paint?.outcome !== "painted" || !useAuthStore.getState().isLoading) {
    mount();
    return;
  }
  let mounted = false;
  const once = () => {
    if (mounted) return;
    mounted = true;
    unsubscribe();
    clearTimeout(timer);
    mount();
  };
  const unsubscribe = useAuthStore.subscribe((state) => {
    if (!state.isLoading) once();
  });
  const timer = setTimeout(once, kSnapshotHoldLatestMs);
}
