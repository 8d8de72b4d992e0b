// The code of the popups (menus, tooltips) that controls of the window's first screen open only
// once used. It stays off the page's start, where parsing it and the primitives library under it
// would hold the first paint back, and loads at a control's first use or once the first screen
// is up, whichever comes first.
export type PopupParts = typeof import("./popup-parts");

let loaded: PopupParts | undefined;
let pending: Promise<PopupParts> | undefined;

/** The popup code, once it has loaded. */
export function loadedPopupParts(): PopupParts | undefined {
  return loaded;
}

/** Loads the popup code, once; a load that failed is tried again at the next call. */
export function loadPopupParts(): Promise<PopupParts> {
  pending ??= import("./popup-parts").then(
    (parts) => (loaded = parts),
    (error: unknown) => {
      pending = undefined;
      throw error;
    },
  );
  return pending;
}

/**
 * Loads the popup code in a task of its own, once the first screen has been painted and the
 * program told, so that a control's first use finds it there. A failure here is left to that use,
 * which tries again and reports it.
 */
export function preloadPopupParts(): void {
  setTimeout(() => loadPopupParts().catch(() => undefined), 0);
}
