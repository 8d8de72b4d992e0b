// Package scripts of projects and packages: the script lists, their runs, and the finish events
// turned into notifications.
import { create } from "zustand";
import {
  commands,
  events,
  type PackageScripts,
  type PackageScriptsSource,
  type UnlistenFn,
} from "../lib/bindings";
import { reportUiError } from "./report";
import { showToast } from "./toast";

/** "path:{path}" or "inst:{name}@{version}", the key runs and events of a source carry. */
export function scriptSourceKey(source: PackageScriptsSource): string {
  return source.type === "path" ? `path:${source.path}` : `inst:${source.name}@${source.version}`;
}

/** A source for error reports: a folder by its last component only. */
export function scriptSourceLabel(source: PackageScriptsSource): string {
  if (source.type === "installed") return `inst:${source.name}@${source.version}`;
  const parts = source.path.split(/[/\\]/).filter((p) => p !== "");
  return `path:.../${parts.length > 0 ? parts[parts.length - 1] : "?"}`;
}

/** The key of a project script's runs: project, package and script. */
export function projectRunKey(projectId: string, packageName: string, scriptName: string): string {
  return JSON.stringify([projectId, packageName, scriptName]);
}

type FinishedEvent = { scriptName: string; exitCode: number | null; success: boolean };

/** The notification of a finished run. */
export function notifyScriptFinished(event: FinishedEvent) {
  if (event.success) {
    showToast("success", `Script '${event.scriptName}' completed`);
  } else if (event.exitCode === null) {
    showToast("info", `Script '${event.scriptName}' cancelled`);
  } else {
    reportUiError(`Script '${event.scriptName}' failed`, undefined, {
      description: `Exit code: ${event.exitCode}`,
    });
  }
}

type ScriptsState = {
  scriptsByProject: Record<string, PackageScripts[]>;
  loadingProjects: string[];
  scriptsBySourceKey: Record<string, PackageScripts>;
  loadingSourceKeys: string[];
  /** Project script runs started here that have not finished, by projectRunKey. */
  runningProjectScripts: string[];
  listenerActive: boolean;
  fetchScripts: (projectId: string) => Promise<PackageScripts[]>;
  runScript: (projectId: string, packageName: string, scriptName: string) => Promise<void>;
  cancelScript: (projectId: string, packageName: string, scriptName: string) => Promise<void>;
  fetchPackageScripts: (source: PackageScriptsSource) => Promise<PackageScripts | null>;
  runPackageScript: (source: PackageScriptsSource, scriptName: string) => Promise<void>;
  initListener: () => Promise<void>;
  cleanup: () => void;
  reset: () => void;
};

let unlisteners: UnlistenFn[] = [];

const without = (list: string[], item: string) => list.filter((x) => x !== item);

export const useScriptsStore = create<ScriptsState>((set, get) => ({
  scriptsByProject: {},
  loadingProjects: [],
  scriptsBySourceKey: {},
  loadingSourceKeys: [],
  runningProjectScripts: [],
  listenerActive: false,

  fetchScripts: async (projectId) => {
    set((s) => ({ loadingProjects: [...without(s.loadingProjects, projectId), projectId] }));
    try {
      const scripts = await commands.getProjectScripts(projectId);
      set((s) => ({ scriptsByProject: { ...s.scriptsByProject, [projectId]: scripts } }));
      return scripts;
    } catch (error) {
      reportUiError("Failed to load project scripts", error, { context: { projectId } });
      return [];
    } finally {
      set((s) => ({ loadingProjects: without(s.loadingProjects, projectId) }));
    }
  },

  runScript: async (projectId, packageName, scriptName) => {
    // Marked before the start: a quick script's finish event can arrive before the command's
    // answer, and must find the mark to clear.
    const key = projectRunKey(projectId, packageName, scriptName);
    set((s) => ({ runningProjectScripts: [...without(s.runningProjectScripts, key), key] }));
    try {
      await commands.runProjectScript(projectId, packageName, scriptName);
      showToast("info", `Running script '${scriptName}'`);
    } catch (error) {
      set((s) => ({ runningProjectScripts: without(s.runningProjectScripts, key) }));
      reportUiError("Failed to run script", error);
    }
  },

  cancelScript: async (projectId, packageName, scriptName) => {
    try {
      await commands.cancelProjectScript(projectId, packageName, scriptName);
    } catch (error) {
      reportUiError("Failed to cancel script", error);
    }
  },

  fetchPackageScripts: async (source) => {
    const key = scriptSourceKey(source);
    set((s) => ({ loadingSourceKeys: [...without(s.loadingSourceKeys, key), key] }));
    try {
      const scripts = await commands.getPackageScripts(source);
      set((s) => ({ scriptsBySourceKey: { ...s.scriptsBySourceKey, [key]: scripts } }));
      return scripts;
    } catch (error) {
      reportUiError("Failed to load package scripts", error, { context: { source: scriptSourceLabel(source) } });
      return null;
    } finally {
      set((s) => ({ loadingSourceKeys: without(s.loadingSourceKeys, key) }));
    }
  },

  runPackageScript: async (source, scriptName) => {
    try {
      await commands.runPackageScript(source, scriptName);
      showToast("info", `Running script '${scriptName}'`);
    } catch (error) {
      reportUiError("Failed to run script", error);
    }
  },

  initListener: async () => {
    if (get().listenerActive) return;
    set({ listenerActive: true });
    const project = await events.scriptFinishedEvent.listen(({ payload }) => {
      const key = projectRunKey(payload.projectId, payload.packageName, payload.scriptName);
      set((s) => ({ runningProjectScripts: without(s.runningProjectScripts, key) }));
      notifyScriptFinished(payload);
    });
    const pkg = await events.packageScriptFinishedEvent.listen(({ payload }) => notifyScriptFinished(payload));
    if (!get().listenerActive) {
      // cleaned up while subscribing
      void project();
      void pkg();
      return;
    }
    unlisteners.push(project, pkg);
  },

  cleanup: () => {
    for (const unlisten of unlisteners) void unlisten();
    unlisteners = [];
    set({ listenerActive: false });
  },

  reset: () => {
    get().cleanup();
    set({
      scriptsByProject: {},
      loadingProjects: [],
      scriptsBySourceKey: {},
      loadingSourceKeys: [],
      runningProjectScripts: [],
    });
  },
}));
