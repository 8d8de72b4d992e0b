// The main window's first frame, before its scripts have loaded: the page carries this function
// inline, right after the root element (the build writes its text into index.html), so it runs
// as soon as the stylesheet is in. When the kept snapshot of the signed-in shell was taken for
// the user the program says is signed in (`__BF_SIGNED_IN_USER__`, set before the page's own
// scripts run), and the window has the size it was taken at, it puts the snapshot on screen
// until React takes the root over. The snapshot takes no input meanwhile: it is inert, so a
// click on it reaches nothing.
//
// It is written out as text: it may use nothing from outside its own body.

/** What the painter did: "painted", or why nothing was: "none", "unreadable", "user", "size", "late". */
export type SnapshotPaint = { outcome: string };

/** What the page's snapshot painter left on the window, if it ran. */
export function snapshotPaint(): SnapshotPaint | null {
  return (window as unknown as { __BF_SNAPSHOT_PAINT__?: SnapshotPaint }).__BF_SNAPSHOT_PAINT__ ?? null;
}

export function paintShellSnapshot(win: Window): void {
  type Bridge = { pagePainted?: () => void; metadata?: { currentWindow?: { label?: string } } };
  const page = win as unknown as {
    __BF_BRIDGE__?: Bridge;
    __BF_SIGNED_IN_USER__?: unknown;
    __BF_SNAPSHOT_PAINT__?: SnapshotPaint;
  };
  const bridge = page.__BF_BRIDGE__;
  const label = bridge?.metadata?.currentWindow?.label;
  if (!bridge || label === "cropper" || label === "logs") return;
  const paint: SnapshotPaint = { outcome: "none" };
  page.__BF_SNAPSHOT_PAINT__ = paint;

  let snapshot: { version?: unknown; userId?: unknown; width?: unknown; height?: unknown; html?: unknown } | null;
  try {
    snapshot = JSON.parse(win.localStorage.getItem("brackenfold-shell-snapshot") ?? "null");
  } catch {
    paint.outcome = "unreadable";
    return;
  }
  if (snapshot === null) return;
  if (
    typeof snapshot !== "object" ||
    snapshot.version !== 1 ||
    typeof snapshot.userId !== "string" ||
    typeof snapshot.html !== "string" ||
    snapshot.html === ""
  ) {
    paint.outcome = "unreadable";
    return;
  }
  const user = page.__BF_SIGNED_IN_USER__;
  if (typeof user !== "string" || user !== snapshot.userId) {
    paint.outcome = "user";
    return;
  }
  if (win.innerWidth !== snapshot.width || win.innerHeight !== snapshot.height) {
    paint.outcome = "size";
    return;
  }
  const root = win.document.getElementById("root");
  // The scripts were quicker: React has the root already.
  if (!root || root.firstChild) {
    paint.outcome = "late";
    return;
  }
  win.document.documentElement.classList.add("dark");
  root.innerHTML = snapshot.html;
  for (const child of Array.from(root.children)) child.setAttribute("inert", "");
  paint.outcome = "painted";
  win.requestAnimationFrame(() => win.setTimeout(() => bridge.pagePainted?.(), 0));
}
