/** The folder of a path: everything before its last slash or backslash. */
export function parentFolder(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut >= 0 ? path.slice(0, cut) : path;
}

/** Within this many pixels of the bottom, the log follows its end. */
export const kFollowThresholdPx = 40;

export function isNearBottom(element: { scrollHeight: number; scrollTop: number; clientHeight: number }): boolean {
  return element.scrollHeight - element.scrollTop - element.clientHeight <= kFollowThresholdPx;
}
