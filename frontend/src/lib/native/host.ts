// What the page knows of the program around it: whether the script bridge is there, which
// window it runs in, and the few framework commands that views call directly.
import type { BridgeEvent, UnlistenFn } from "../bindings";

/** True inside the application (the framework's script bridge exists on the window). */
export function isNativeHost(): boolean {
  return typeof window !== "undefined" && window.__BF_BRIDGE__ !== undefined;
}

type BridgeMetadata = { currentWindow?: { label?: string } };

/** The current window's label as the bridge reports it; "main" outside the application. */
export function currentWindowLabel(): string {
  if (!isNativeHost()) return "main";
  const metadata = (window.__BF_BRIDGE__ as unknown as { metadata?: BridgeMetadata }).metadata;
  return metadata?.currentWindow?.label ?? "main";
}

/**
 * Tells the program that the window has painted the screen it starts with, so that work which
 * would compete with that paint (the hidden windows' pages) can begin. Only the first call of a
 * page counts.
 */
export function announcePageShown(): void {
  if (!isNativeHost()) return;
  (window.__BF_BRIDGE__ as unknown as { pageShown?: () => void }).pageShown?.();
}

/** Calls a framework command ("plugin:" + module + "|" + command). */
export function invokePlugin<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return window.__BF_BRIDGE__.invoke(command, args) as Promise<T>;
}

/** Opens a URL in the user's default browser. */
export function openUrl(url: string): Promise<unknown> {
  return invokePlugin("plugin:opener|open_url", { url });
}

/** Shows files or folders in the file manager. */
export function revealItemInDir(paths: string | string[]): Promise<unknown> {
  return invokePlugin("plugin:opener|reveal_item_in_dir", {
    paths: Array.isArray(paths) ? paths : [paths],
  });
}

/** Subscribes to a framework event of the current window (focus, close request...). */
export function listenWindowEvent<T>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
): Promise<UnlistenFn> {
  const label = currentWindowLabel();
  return window.__BF_BRIDGE__.listen(
    event,
    handler as (event: BridgeEvent<unknown>) => void,
    { kind: "Window", label },
  );
}

export function isWindowVisible(): Promise<boolean> {
  return invokePlugin<boolean>("plugin:window|is_visible", { label: currentWindowLabel() });
}

export function isWindowFocused(): Promise<boolean> {
  return invokePlugin<boolean>("plugin:window|is_focused", { label: currentWindowLabel() });
}
