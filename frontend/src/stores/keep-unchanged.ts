// A list read again often holds exactly the records already held (the local read and the pull
// at start both deliver the projects). Keeping the held objects where nothing changed, and the
// held list when no record did, spares the views that show them from rendering again for nothing.
export function keepUnchanged<T extends { id: string }>(held: T[], fresh: T[]): T[] {
  const byId = new Map(held.map((record) => [record.id, record]));
  let same = held.length === fresh.length;
  const next = fresh.map((record, index) => {
    const old = byId.get(record.id);
    const kept = old !== undefined && JSON.stringify(old) === JSON.stringify(record) ? old : record;
    if (kept !== held[index]) same = false;
    return kept;
  });
  return same ? held : next;
}

/** The held value when a fresh read brings the same (as JSON), so that its readers stay put. */
export function keepIfSame<T>(held: T, fresh: T): T {
  return held === fresh || JSON.stringify(held) === JSON.stringify(fresh) ? held : fresh;
}
