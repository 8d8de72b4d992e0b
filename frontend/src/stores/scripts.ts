// Package scripts of projects and packages, and their runs.
import { create } from "zustand";
import type { PackageScripts } from "../lib/bindings";

type ScriptsState = {
  scriptsByProject: Record<string, PackageScripts[]>;
  loadingProjects: string[];
  scriptsBySourceKey: Record<string, PackageScripts>;
  loadingSourceKeys: string[];
  listenerActive: boolean;
  reset: () => void;
};

export const useScriptsStore = create<ScriptsState>((set) => ({
  scriptsByProject: {},
  loadingProjects: [],
  scriptsBySourceKey: {},
  loadingSourceKeys: [],
  listenerActive: false,
  reset: () =>
    set({ scriptsByProject: {}, loadingProjects: [], scriptsBySourceKey: {}, loadingSourceKeys: [] }),
}));
