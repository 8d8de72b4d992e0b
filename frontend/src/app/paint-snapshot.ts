// The main window's first frame, before its scripts have loaded: the page carries this function
// inline (the build writes its text into index.html), so it runs as soon as the page is parsed.
// It asks for the stored sign-in at once (the start-up takes that read over) and, when it names
// the user the kept snapshot of the signed-in shell was taken for, and the window has the size
// it was taken at, puts that snapshot on screen until React takes the root over. The snapshot
// takes no input meanwhile: it is inert, so a click on it reaches nothing.
//
// It is written out as text: it may use nothing from outside its own body.

/** What the page leaves on the window for the start-up: the read it sent, and what it painted. */
export type SnapshotPaint = {
  credentials: Promise<unknown>;
  /** Settles once the snapshot is on screen (true) or will not be (false). */
  painted: Promise<boolean>;
  /** "painted", or why nothing was: "none", "unreadable", "user", "size", "late". */
  outcome: string;
};

/** What the page's snapshot painter left on the window, if it ran. */
export function snapshotPaint(): SnapshotPaint | null {
  return (window as unknown as { __BF_SNAPSHOT_PAINT__?: SnapshotPaint }).__BF_SNAPSHOT_PAINT__ ?? null;
}

export function paintShellSnapshot(win: Window): void {
  type Bridge = {
    invoke: (cmd: string, args: object) => Promise<unknown>;
    pagePainted?: () => void;
    metadata?: { currentWindow?: { label?: string } };
  };
  const bridge = (win as unknown as { __BF_BRIDGE__?: Bridge }).__BF_BRIDGE__;
  const label = bridge?.metadata?.currentWindow?.label;
  if (!bridge || label === "cropper" || label === "logs") return;
  const credentials = bridge.invoke("get_credentials", {});
  credentials.catch(() => undefined);
  let settle: (painted: boolean) => void = () => undefined;
  const paint: SnapshotPaint = {
    credentials,
    painted: new Promise<boolean>((resolve) => (settle = resolve)),
    outcome: "none",
  };
  (win as unknown as { __BF_SNAPSHOT_PAINT__: SnapshotPaint }).__BF_SNAPSHOT_PAINT__ = paint;
  const refuse = (why: string) => {
    paint.outcome = why;
    settle(false);
  };

  let snapshot: { version?: unknown; userId?: unknown; width?: unknown; height?: unknown; html?: unknown } | null;
  try {
    snapshot = JSON.parse(win.localStorage.getItem("brackenfold-shell-snapshot") ?? "null");
  } catch {
    return refuse("unreadable");
  }
  if (snapshot === null) return refuse("none");
  if (
    typeof snapshot !== "object" ||
    snapshot.version !== 1 ||
    typeof snapshot.userId !== "string" ||
    typeof snapshot.html !== "string" ||
    snapshot.html === ""
  ) {
    return refuse("unreadable");
  }
  const { userId, width, height, html } = snapshot;
  credentials.then(
    (stored) => {
      const user = (stored as { user?: { id?: unknown } } | null)?.user;
      if (!user || user.id !== userId) return refuse("user");
      if (win.innerWidth !== width || win.innerHeight !== height) return refuse("size");
      const root = win.document.getElementById("root");
      // The scripts were quicker: React has the root already.
      if (!root || root.firstChild) return refuse("late");
      win.document.documentElement.classList.add("dark");
      root.innerHTML = html;
      for (const child of Array.from(root.children)) child.setAttribute("inert", "");
      paint.outcome = "painted";
      settle(true);
      win.requestAnimationFrame(() => win.setTimeout(() => bridge.pagePainted?.(), 0));
    },
    () => refuse("user"),
  );
}
