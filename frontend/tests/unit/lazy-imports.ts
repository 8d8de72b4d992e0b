// The lazy imports the page's code has started and that have not settled yet: the unit tests'
// build hands each to `__bfLazyImport` as it starts (vite.config.ts), and a test file waits for
// them before its environment goes (fresh-file.ts). A module that lands after that fails to
// load, and fails the test file that happens to run next in the shared worker.
const pending = new Set<Promise<unknown>>();

(globalThis as unknown as { __bfLazyImport: <T>(load: Promise<T>) => Promise<T> }).__bfLazyImport = (load) => {
  pending.add(load);
  const forget = () => pending.delete(load);
  load.then(forget, forget);
  return load;
};

/** Settles once no lazy import is under way, including those that settling ones start in turn. */
export async function settleLazyImports(): Promise<void> {
  // A turn of the task queue first: work queued for "at once" (a preload after the first
  // screen) starts its import there.
  await new Promise((resolve) => setTimeout(resolve, 0));
  while (pending.size > 0) {
    await Promise.allSettled([...pending]);
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}
