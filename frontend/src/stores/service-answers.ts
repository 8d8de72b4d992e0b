// The cloud service answered a call: work that waits for it to be back (changes kept on this
// computer while it was away) can go out now rather than at its next retry.

type Listener = () => void;

const listeners = new Set<Listener>();

/** Called by the actions that reach the service, once one of them succeeded. */
export function noteServiceAnswered(): void {
  for (const listener of [...listeners]) listener();
}

/** Subscribes; the returned function unsubscribes. */
export function onServiceAnswered(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
