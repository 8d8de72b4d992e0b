// A package's `bf_setup` wizard: its variables become package overrides or custom rows; it runs
// by itself, once and silently, for an enabled package still missing a required value.
import { useCallback, useEffect, useRef, useState } from "react";
import { commands, type DevPackage, type PackageDiscovery, type PackageScriptsSource } from "../../../lib/bindings";
import { reportUiError } from "../../../stores/report";
import { showToast } from "../../../stores/toast";
import {
  isUnfilled,
  packageSpecMatches,
  parseEnvMethod,
  type EnvRow,
  type Overrides,
  type PackageRow,
} from "./package-rules";

export type WizardState = {
  rows: PackageRow[];
  discovery: PackageDiscovery | null;
  isDiscovering: boolean;
  devLinks: DevPackage[];
  /** The project's dev links have arrived: a package's source is known. */
  devLinksReady: boolean;
  overrides: Overrides;
  customRows: EnvRow[];
  setOverrides: (next: Overrides) => void;
  setCustomRows: (next: EnvRow[]) => void;
  onScheduleSave: () => void;
};

/** A dev package runs from its linked folder, any other from its installed version. */
export function scriptSourceFor(path: string, version: string, devLinks: DevPackage[]): PackageScriptsSource {
  const link = devLinks.find((l) => l.name === path);
  return link ? { type: "path", path: link.path } : { type: "installed", name: path, version };
}

export function hasSetupHook(discovery: PackageDiscovery | null, path: string): boolean {
  for (const [name, hooks] of Object.entries(discovery?.hooks ?? {}))
    if (packageSpecMatches(path, name) && hooks?.includes("bf_setup")) return true;
  return false;
}

export function useSetupWizard(state: WizardState) {
  const latest = useRef(state);
  latest.current = state;
  const [running, setRunning] = useState<string[]>([]);
  const autoRan = useRef(new Set<string>());

  const run = useCallback(async (path: string, version: string, silent = false) => {
    setRunning((r) => [...r.filter((p) => p !== path), path]);
    try {
      const result = await commands.packageRunBfSetup(scriptSourceFor(path, version, latest.current.devLinks));
      const now = latest.current;
      const declared = new Set((now.discovery?.envVars ?? []).map((v) => v.key));
      let overrides: Overrides | null = null;
      let custom: EnvRow[] | null = null;
      let count = 0;
      for (const [key, entry] of Object.entries(result.envVars)) {
        if (!entry || entry.value === undefined || entry.value === null) continue;
        count++;
        const method = parseEnvMethod(entry.method);
        if (declared.has(key)) {
          overrides = { ...(overrides ?? now.overrides), [key]: { value: entry.value, method } };
        } else {
          const rows: EnvRow[] = [...(custom ?? now.customRows)];
          const at = rows.findIndex((r) => r.key === key);
          const row: EnvRow = { key, value: entry.value, method };
          if (at >= 0) rows[at] = row;
          else rows.push(row);
          custom = rows;
        }
      }
      if (overrides) now.setOverrides(overrides);
      if (custom) {
        now.setCustomRows(custom);
        if (!overrides) now.onScheduleSave();
      }
      if (count > 0) {
        showToast("success", `Configured ${path}`, { description: `Set ${count} env ${count === 1 ? "var" : "vars"}` });
      } else if (!silent) {
        showToast("success", `Configured ${path}`, { description: "Setup completed (no env var changes)" });
      }
    } catch (error) {
      reportUiError(`Configure failed for ${path}`, error);
    } finally {
      setRunning((r) => r.filter((p) => p !== path));
    }
  }, []);

  // The automatic run: discovery idle, an enabled package with the hook and an unfilled
  // required variable, not yet run while the editor is open.
  useEffect(() => {
    const { rows, discovery, isDiscovering, overrides, devLinksReady } = state;
    if (isDiscovering || !discovery || !devLinksReady) return;
    for (const row of rows) {
      if (row.disabled || autoRan.current.has(row.value) || !hasSetupHook(discovery, row.value)) continue;
      const missing = discovery.envVars.some(
        (v) => packageSpecMatches(row.value, v.packageName) && isUnfilled(v, overrides),
      );
      if (!missing) continue;
      autoRan.current.add(row.value);
      void run(row.value, row.version, true);
    }
  }, [state, run]);

  return { running, run };
}
