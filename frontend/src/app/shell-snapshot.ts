// The snapshot of the signed-in shell that the page paints at the next start before its scripts
// have loaded (paint-snapshot.ts): the shell's markup as it last stood, kept in the web view's
// local storage (one write replaces it whole) with the user it shows and the window size it was
// laid out for. It is taken a moment after the shell last changed, and dropped when the window
// signs out.
//
// What it keeps is the markup the user saw, down to the window's bottom edge, never a value
// typed into a field, a dialog or a passing notification; a snapshot in which any secret the page knows appears is not kept.
import { holdsSecret } from "../lib/snapshot-secrets";

export const kShellSnapshotKey = "brackenfold-shell-snapshot";
export const kShellSnapshotVersion = 1;
/** The shell is taken once it has been still this long. */
export const kSnapshotQuietMs = 400;

export type ShellSnapshot = {
  version: number;
  userId: string;
  width: number;
  height: number;
  html: string;
};

// What a snapshot leaves out: popups and dialogs (the settings' remote-control token lives in
// one), passing notices and progress, and anything that runs or embeds.
const kLeftOut = [
  "script",
  "iframe",
  "object",
  "embed",
  "template",
  "[role=dialog]",
  "[role=alertdialog]",
  "[role=menu]",
  "[role=tooltip]",
  "[data-testid=status-toast]",
  "[data-testid=launch-progress]",
].join(",");

// Where `element` would start with every scrolled box above it back at its top, as the next
// start shows them: below the window's bottom edge, it is out of sight there.
function startsBelowTheFold(element: Element, height: number): boolean {
  const top = element.getBoundingClientRect().top;
  let scrolled = 0;
  for (let box = element.parentElement; box; box = box.parentElement) scrolled += box.scrollTop;
  return top + scrolled > height;
}

// Leaves out of `copy` (a deep clone of `root`) what the next start would not show: the parts of
// a long list below the window's edge, which would only make the first frame slower to lay out.
function dropBelowTheFold(root: Element, copy: Element): void {
  const originals = Array.from(root.querySelectorAll("*"));
  const copies = Array.from(copy.querySelectorAll("*"));
  const dropped = new Set<Element>();
  originals.forEach((element, at) => {
    if (element.parentElement && dropped.has(element.parentElement)) {
      dropped.add(element);
      return;
    }
    if (startsBelowTheFold(element, window.innerHeight)) {
      dropped.add(element);
      copies[at].remove();
    }
  });
}

/**
 * The markup of `root` as a snapshot keeps it, or null when it must not be kept (empty, or
 * holding a secret).
 */
export function snapshotMarkup(root: Element): string | null {
  const copy = root.cloneNode(true) as Element;
  dropBelowTheFold(root, copy);
  for (const node of Array.from(copy.querySelectorAll(kLeftOut))) node.remove();
  for (const element of Array.from(copy.querySelectorAll("*"))) {
    for (const { name, value } of Array.from(element.attributes)) {
      const lower = name.toLowerCase();
      if (lower.startsWith("on") || lower === "value" || /^\s*javascript:/i.test(value)) {
        element.removeAttribute(name);
      }
    }
    if (element.tagName === "TEXTAREA") element.textContent = "";
  }
  const html = copy.innerHTML;
  if (html.trim() === "") return null;
  if (holdsSecret(html)) return null;
  return html;
}

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** Stores the snapshot of `root` for `userId` at the window's size; false when none was kept. */
export function saveShellSnapshot(root: Element, userId: string): boolean {
  const html = snapshotMarkup(root);
  const store = storage();
  if (!store) return false;
  if (html === null) {
    store.removeItem(kShellSnapshotKey);
    return false;
  }
  const snapshot: ShellSnapshot = {
    version: kShellSnapshotVersion,
    userId,
    width: window.innerWidth,
    height: window.innerHeight,
    html,
  };
  try {
    store.setItem(kShellSnapshotKey, JSON.stringify(snapshot));
    return true;
  } catch {
    // Over the storage's quota: an old snapshot would show an old list.
    store.removeItem(kShellSnapshotKey);
    return false;
  }
}

/** Drops the kept snapshot: the window signed out, and the next start paints none. */
export function dropShellSnapshot(): void {
  storage()?.removeItem(kShellSnapshotKey);
}

/**
 * Keeps the snapshot of `root` current for the user `userId()` names while the shell shows:
 * taken once the shell has been still for a moment after a change, and when the window's size
 * changed. Returns the function that stops it.
 */
export function keepShellSnapshot(root: Element, userId: () => string | null): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const take = () => {
    timer = null;
    const user = userId();
    if (user) saveShellSnapshot(root, user);
  };
  const changed = () => {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(take, kSnapshotQuietMs);
  };
  const observer = new MutationObserver(changed);
  observer.observe(root, { subtree: true, childList: true, attributes: true, characterData: true });
  window.addEventListener("resize", changed);
  changed();
  return () => {
    observer.disconnect();
    window.removeEventListener("resize", changed);
    if (timer !== null) clearTimeout(timer);
  };
}
