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
export const kShellSnapshotVersion = 2;
/** The shell is taken once it has been still this long. */
export const kSnapshotQuietMs = 400;

export type ShellSnapshot = {
  version: number;
  userId: string;
  width: number;
  height: number;
  html: string;
  /** The style rules the markup uses, which the next start paints it with. */
  css: string;
};

// What a snapshot leaves out: popups and dialogs (the settings' remote-control token lives in
// one), passing notices and progress, what only the running program knows (`data-live`: the
// sessions, their heartbeats and counts, which may have ended while the program was down), and
// anything that runs or embeds.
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
  "[data-live]",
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

// Pseudo-elements match no element themselves: a rule for one is used where its element is.
const kPseudoElement = /::?(?:before|after|placeholder|marker|selection|backdrop|file-selector-button|first-line|first-letter|-webkit-[\w-]+)(?:\([^)]*\))?/g;

function selectorUsed(selector: string, markup: Element): boolean {
  const bare = selector.replace(kPseudoElement, "");
  try {
    const scope = bare.trim() === "" ? "*" : bare;
    // The markup is the root element's copy: the root's own rules lay its children out.
    return (
      markup.matches(scope) ||
      markup.querySelector(scope) !== null ||
      document.documentElement.matches(scope) ||
      (document.body !== null && document.body.matches(scope))
    );
  } catch {
    // A selector this engine cannot test is kept: a rule too many costs little.
    return true;
  }
}

// The text of the rules in `rules` that style something in `markup`: style rules whose selector
// matches there (the root element itself included) or matches the document's root or body,
// inside the media, support and layer blocks that hold them; every other at-rule (layer order,
// custom properties, keyframes, fonts) whole.
function usedRules(rules: CSSRuleList, markup: Element): string {
  let text = "";
  for (const rule of Array.from(rules)) {
    if (rule instanceof CSSStyleRule) {
      if (selectorUsed(rule.selectorText, markup)) text += rule.cssText;
    } else if (rule instanceof CSSMediaRule || rule instanceof CSSSupportsRule) {
      const inner = usedRules(rule.cssRules, markup);
      if (inner) text += `@${rule instanceof CSSMediaRule ? "media" : "supports"} ${rule.conditionText}{${inner}}`;
    } else if (typeof CSSLayerBlockRule !== "undefined" && rule instanceof CSSLayerBlockRule) {
      const inner = usedRules(rule.cssRules, markup);
      if (inner) text += `@layer ${rule.name}{${inner}}`;
    } else {
      text += rule.cssText;
    }
  }
  return text;
}

// A backdrop filter makes its element a layer of its own, which the engine may paint frames after
// the rest; in the picture nothing lies under the blurred top bar, so it looks the same without.
const kBackdropFilter = /(?:-webkit-)?backdrop-filter\s*:[^;}]*;?/g;

/** The page's style rules that `markup` uses, as the text of one style sheet. */
export function snapshotStyle(markup: Element): string {
  let text = "";
  for (const sheet of Array.from(document.styleSheets)) {
    // The snapshot's own rules, from the picture this start painted, are in the page's sheet.
    if (sheet.ownerNode instanceof Element && sheet.ownerNode.id === "bf-snapshot-style") continue;
    try {
      text += usedRules(sheet.cssRules, markup).replace(kBackdropFilter, "");
    } catch {
      // A sheet whose rules cannot be read gives none.
    }
  }
  return text;
}

function markupOf(root: Element): Element | null {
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
  if (html.trim() === "" || holdsSecret(html)) return null;
  return copy;
}

/**
 * The markup of `root` as a snapshot keeps it, or null when it must not be kept (empty, or
 * holding a secret).
 */
export function snapshotMarkup(root: Element): string | null {
  return markupOf(root)?.innerHTML ?? null;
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
  const markup = markupOf(root);
  const store = storage();
  if (!store) return false;
  if (markup === null) {
    store.removeItem(kShellSnapshotKey);
    return false;
  }
  const snapshot: ShellSnapshot = {
    version: kShellSnapshotVersion,
    userId,
    width: window.innerWidth,
    height: window.innerHeight,
    html: markup.innerHTML,
    css: snapshotStyle(markup),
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
