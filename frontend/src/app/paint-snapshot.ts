// The main window's first frame, before its scripts have loaded: the page carries this function
// inline, right after the root element (the build writes its text into index.html), and it is
// the page's loader too. When the kept snapshot of the signed-in shell was taken for the user the
// program says is signed in (`__BF_SIGNED_IN_USER__`, set before the page's own scripts run), and
// the window has the size it was taken at, it puts the snapshot on screen with the style rules it
// uses, and only once that frame is painted attaches the stylesheet and the scripts, which would
// otherwise hold the frame back (WebKit waits for a stylesheet before it paints, and runs scripts
// that are in before the frame). Their files are fetched meanwhile, beside the frame, through
// preload links that neither hold a frame nor run anything, so that the takeover does not wait
// for the fetch after the frame. Without a snapshot it attaches them at once. The snapshot takes
// no input meanwhile: it is inert, so a click on it reaches nothing.
//
// It is written out as text: it may use nothing from outside its own body.

/** What the painter did: "painted", or why nothing was: "none", "unreadable", "user", "size", "late". */
export type SnapshotPaint = { outcome: string };

/** The files the page loads, as the build names them. */
export type PageAssets = { style: string; script: string; preloads: string[] };

/** What the page's snapshot painter left on the window, if it ran. */
export function snapshotPaint(): SnapshotPaint | null {
  return (window as unknown as { __BF_SNAPSHOT_PAINT__?: SnapshotPaint }).__BF_SNAPSHOT_PAINT__ ?? null;
}

/** Settles once the page's stylesheet has loaded (or failed); null when the page loads none. */
export function pageStyled(): Promise<void> | null {
  return (window as unknown as { __BF_STYLED__?: Promise<void> }).__BF_STYLED__ ?? null;
}

/** Takes the snapshot's own style rules away once the page's stylesheet holds them all. */
export function dropSnapshotStyle(): void {
  document.getElementById("bf-snapshot-style")?.remove();
}

export function paintShellSnapshot(win: Window, assets?: PageAssets): void {
  type Bridge = { pagePainted?: () => void; metadata?: { currentWindow?: { label?: string } } };
  const page = win as unknown as {
    __BF_BRIDGE__?: Bridge;
    __BF_SIGNED_IN_USER__?: unknown;
    __BF_SNAPSHOT_PAINT__?: SnapshotPaint;
    __BF_STYLED__?: Promise<void>;
  };
  const doc = win.document;
  const add = (tag: string, fields: Record<string, string>) => {
    const element = doc.createElement(tag);
    for (const [name, value] of Object.entries(fields)) element.setAttribute(name, value);
    doc.head.appendChild(element);
    return element;
  };
  // The requests match those of the elements `load` attaches (same address, same CORS mode), so
  // that those take the preloaded files instead of asking again.
  const fetchAhead = () => {
    if (!assets) return;
    add("link", { rel: "preload", as: "style", crossorigin: "", href: assets.style });
    for (const href of [assets.script, ...assets.preloads])
      add("link", { rel: "preload", as: "script", crossorigin: "", href });
  };
  const load = () => {
    if (!assets) return;
    const sheet = add("link", { rel: "stylesheet", crossorigin: "", href: assets.style });
    page.__BF_STYLED__ = new Promise<void>((resolve) => {
      sheet.addEventListener("load", () => resolve());
      sheet.addEventListener("error", () => resolve());
    });
    for (const href of assets.preloads) add("link", { rel: "modulepreload", crossorigin: "", href });
    add("script", { type: "module", crossorigin: "", src: assets.script });
  };

  const outcome = (() => {
    const bridge = page.__BF_BRIDGE__;
    const label = bridge?.metadata?.currentWindow?.label;
    if (!bridge || label === "cropper" || label === "logs") return null;
    let snapshot: {
      version?: unknown;
      userId?: unknown;
      width?: unknown;
      height?: unknown;
      html?: unknown;
      css?: unknown;
    } | null;
    try {
      snapshot = JSON.parse(win.localStorage.getItem("brackenfold-shell-snapshot") ?? "null");
    } catch {
      return "unreadable";
    }
    if (snapshot === null) return "none";
    if (
      typeof snapshot !== "object" ||
      snapshot.version !== 2 ||
      typeof snapshot.userId !== "string" ||
      typeof snapshot.html !== "string" ||
      typeof snapshot.css !== "string" ||
      snapshot.html === ""
    ) {
      return "unreadable";
    }
    const user = page.__BF_SIGNED_IN_USER__;
    if (typeof user !== "string" || user !== snapshot.userId) return "user";
    if (win.innerWidth !== snapshot.width || win.innerHeight !== snapshot.height) return "size";
    const root = doc.getElementById("root");
    // The scripts were quicker: React has the root already.
    if (!root || root.firstChild) return "late";
    doc.documentElement.classList.add("dark");
    const style = doc.createElement("style");
    style.id = "bf-snapshot-style";
    style.textContent = snapshot.css;
    doc.head.appendChild(style);
    root.innerHTML = snapshot.html;
    for (const child of Array.from(root.children)) child.setAttribute("inert", "");
    fetchAhead();
    win.requestAnimationFrame(() =>
      win.setTimeout(() => {
        bridge.pagePainted?.();
        load();
      }, 0),
    );
    return "painted";
  })();
  if (outcome !== null) page.__BF_SNAPSHOT_PAINT__ = { outcome };
  if (outcome !== "painted") load();
}
