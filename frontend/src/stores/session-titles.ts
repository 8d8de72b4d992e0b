// The titles a session goes by: its project's name, the scene it has open, and the name the user
// gave it, in the row, its notices and their descriptions.
import type { SessionView } from "../lib/bindings";

/** The scene's name from its path, without its extension; null for an untitled scene. */
export function sceneNameFromHip(hipFile: string | null | undefined): string | null {
  if (!hipFile) return null;
  const last = hipFile.split(/[/\\]/).pop()?.trim() ?? "";
  if (!last || last.toLowerCase().startsWith("untitled.hip")) return null;
  return last.replace(/\.(hip|hipnc|hiplc)$/i, "");
}

export type SessionTitles = { project: string; defaultTitle: string; shown: string };

export function sessionTitles(session: SessionView): SessionTitles {
  const project = session.projectName ?? "Unknown project";
  const scene = sceneNameFromHip(session.hipFile);
  const defaultTitle = scene ? `${project} (${scene})` : project;
  return { project, defaultTitle, shown: session.customName || defaultTitle };
}
