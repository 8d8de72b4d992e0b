// The native file dialogs the views open.
import { invokePlugin } from "./host";

/** One folder chosen by the user, or null when the dialog was dismissed. */
export function pickFolder(title?: string): Promise<string | null> {
  return invokePlugin<string | null>("plugin:dialog|open", {
    options: { directory: true, multiple: false, ...(title ? { title } : {}) },
  });
}
