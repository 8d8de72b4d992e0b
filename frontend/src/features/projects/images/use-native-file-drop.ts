// Files dropped on the window from the desktop: the page's own drag events only say which
// image field the pointer is over, while the files' paths arrive with the window's native drop
// event. The field whose drop zone is active takes the first image among them.
import { useEffect, useRef, type RefObject } from "react";
import type { UnlistenFn } from "../../../lib/bindings";
import { isNativeHost, listenWindowEvent } from "../../../lib/native/host";
import { reportUiError } from "../../../stores/report";
import { hasImageExtension } from "./project-image";

export const NATIVE_DROP_EVENT = "window://drag-drop";
export const NATIVE_DRAG_LEAVE_EVENT = "window://drag-leave";

export type DropField = {
  dropActiveRef: RefObject<boolean>;
  handleDrop: (path: string) => Promise<void>;
  clearDragging: () => void;
};

/** The field a drop goes to and the image it takes; null when nothing is to be uploaded. */
export function routeDrop<F extends DropField>(
  paths: readonly string[],
  banner: F,
  splash: F,
): { field: F; path: string } | null {
  const path = paths.find(hasImageExtension);
  const field = banner.dropActiveRef.current ? banner : splash.dropActiveRef.current ? splash : null;
  return path && field ? { field, path } : null;
}

export function useNativeFileDrop(banner: DropField, splash: DropField): void {
  const latest = useRef({ banner, splash });
  latest.current = { banner, splash };

  useEffect(() => {
    if (!isNativeHost()) return;
    let live = true;
    const unlisten: UnlistenFn[] = [];
    const keep = (subscription: Promise<UnlistenFn>) =>
      subscription
        .then((off) => (live ? unlisten.push(off) : void off()))
        .catch((error) => reportUiError("File drop unavailable", error, { toast: false }));
    const clearBoth = () => {
      latest.current.banner.clearDragging();
      latest.current.splash.clearDragging();
    };
    keep(
      listenWindowEvent<{ paths?: string[] }>(NATIVE_DROP_EVENT, (event) => {
        const { banner, splash } = latest.current;
        const routed = routeDrop(event.payload?.paths ?? [], banner, splash);
        clearBoth();
        if (routed) void routed.field.handleDrop(routed.path);
      }),
    );
    keep(listenWindowEvent(NATIVE_DRAG_LEAVE_EVENT, clearBoth));
    return () => {
      live = false;
      for (const off of unlisten) void off();
    };
  }, []);
}
