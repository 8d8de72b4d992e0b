// Turning a project's stored image URL into one the page can show: asked of the native side
// once per URL for the life of the page, splash URLs through the splash command.
import { useEffect, useState } from "react";
import { commands } from "../../../lib/bindings";
import { reportUiError } from "../../../stores/report";

const displayCache = new Map<string, string>();
const pending = new Map<string, Promise<string>>();

export const IMAGE_EXTENSIONS = ["png", "jpg", "jpeg", "webp"];

export function hasImageExtension(path: string): boolean {
  const dot = path.lastIndexOf(".");
  return dot >= 0 && IMAGE_EXTENSIONS.includes(path.slice(dot + 1).toLowerCase());
}

/** One request per URL, shared by every view that shows it at the same time. */
function resolveImage(url: string): Promise<string> {
  let request = pending.get(url);
  if (!request) {
    request = url.includes("splashes/") ? commands.getSplashDownloadUrl(url) : commands.getBannerDownloadUrl(url);
    pending.set(url, request);
    request.then(
      (shown) => {
        displayCache.set(url, shown);
        pending.delete(url);
      },
      () => pending.delete(url),
    );
  }
  return request;
}

/** The displayable URL of a stored one; null until it is known and after a failure. */
export function useProjectImage(url: string | null | undefined): string | null {
  const [shown, setShown] = useState<string | null>(() => (url ? (displayCache.get(url) ?? null) : null));
  useEffect(() => {
    if (!url) {
      setShown(null);
      return;
    }
    const cached = displayCache.get(url);
    if (cached) {
      setShown(cached);
      return;
    }
    setShown(null);
    let current = true;
    resolveImage(url).then(
      (value) => {
        if (current) setShown(value);
      },
      (error) => {
        if (!current) return;
        reportUiError("Failed to load project image", error, {
          context: { [url.includes("splashes/") ? "splashUrl" : "bannerUrl"]: url },
        });
      },
    );
    return () => {
      current = false;
    };
  }, [url]);
  return shown;
}
