// Answers of the program that the window keeps in its local storage for the next start: until
// this run's own answer is in, the takeover of the start's picture shows what the last run knew,
// so that its first frames do not drop a label or a button the picture showed and bring it back.
// A kept answer that cannot be read counts as none.

/** The answer kept under `key` when `accept` takes it; null otherwise. */
export function readKept<T>(key: string, accept: (value: unknown) => T | null): T | null {
  try {
    return accept(JSON.parse(localStorage.getItem(key) ?? "null"));
  } catch {
    return null;
  }
}

/** Keeps `value` under `key` for the next start. */
export function keepAnswer(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // A full storage keeps the older answer, which this run's own replaces on screen anyway.
  }
}
