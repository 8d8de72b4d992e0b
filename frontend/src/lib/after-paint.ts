// Work that should wait until the browser has painted what was just rendered: a frame callback
// runs before the frame's rendering, a task queued from it runs after.
export function afterNextPaint(callback: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(callback, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== null) clearTimeout(timer);
  };
}

/**
 * As `afterNextPaint`, but at the latest after `latestMs`: a hidden window (closed to the tray)
 * may not paint until it is shown again, and work that must not wait that long still runs.
 */
export function afterNextPaintOr(latestMs: number, callback: () => void): () => void {
  let done = false;
  const cancel = () => {
    done = true;
    cancelPaint();
    clearTimeout(timer);
  };
  const once = () => {
    if (done) return;
    cancel();
    callback();
  };
  const cancelPaint = afterNextPaint(once);
  const timer = setTimeout(once, latestMs);
  return cancel;
}
