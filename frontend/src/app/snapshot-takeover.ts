// React's takeover of the root from the shell snapshot the page painted before its scripts
// (paint-snapshot.ts): the view's first render waits until the start-up has settled which screen
// the window shows, so that the snapshot gives way to that screen in one commit rather than to
// the initialising screen first.
import { dropSnapshotStyle, pageStyled, type SnapshotPaint } from "./paint-snapshot";
export { snapshotPaint } from "./paint-snapshot";
import { useAuthStore } from "../stores/auth";

/** A start-up that never settles still gets its window after this long. */
export const kSnapshotHoldLatestMs = 3000;

/**
 * Calls `mount` once the page's stylesheet is in (at once where the page loads none); over a
 * painted snapshot, once the auth check has settled too (at the latest after
 * kSnapshotHoldLatestMs), and then the snapshot's own style rules go.
 */
export function mountOverSnapshot(paint: SnapshotPaint | null, mount: () => void): void {
  let styled = false;
  let settled = paint?.outcome !== "painted" || !useAuthStore.getState().isLoading;
  let mounted = false;
  const once = () => {
    if (mounted || !styled || !settled) return;
    mounted = true;
    unsubscribe?.();
    clearTimeout(timer);
    mount();
    dropSnapshotStyle();
  };
  let unsubscribe: (() => void) | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  if (!settled) {
    unsubscribe = useAuthStore.subscribe((state) => {
      if (state.isLoading) return;
      settled = true;
      once();
    });
    timer = setTimeout(() => {
      settled = true;
      once();
    }, kSnapshotHoldLatestMs);
  }
  const sheet = pageStyled();
  if (sheet === null) {
    styled = true;
    once();
    return;
  }
  void sheet.then(() => {
    styled = true;
    once();
  });
}
