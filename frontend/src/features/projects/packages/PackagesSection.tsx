// The project editor's packages: one block per package (enable switch, name, dev badges,
// version, compatibility, setup wizard, removal) with the variables it declares and the
// project's overrides of them, the required-value warning, the picker and the default-package
// switch. The editor owns the values; this section edits them through its callbacks.
import { AlertTriangle, ChevronDown, ChevronRight, Plus, Settings2, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "../../../components/ui/button";
import { cn } from "../../../components/ui/cn";
import { Input } from "../../../components/ui/input";
import { Spinner } from "../../../components/ui/spinner";
import { Switch } from "../../../components/ui/switch";
import type { EnvVarMethod, PackageDiscovery, PackageEnvVar } from "../../../lib/bindings";
import { useAuthStore } from "../../../stores/auth";
import { useCreatorStore, useDevPackagesFor } from "../../../stores/creator";
import { useScopeStore } from "../../../stores/scope";
import { AddPackagesDialog } from "./AddPackagesDialog";
import { overrideDiffersFromPublished, type PublishedVariables } from "./CustomVariablesSection";
import { ConflictBadge, EnvMethodSelect, RequiredBadge } from "./env-controls";
import { CompatibilityNote, VersionSelect } from "./package-row-controls";
import {
  conflictingPackages,
  effectiveMethod,
  effectiveValue,
  isUnfilled,
  packageSpecMatches,
  pruneOverrides,
  takeOverOverrides,
  unfilledKeys,
  type EnvRow,
  type Overrides,
  type PackageRow,
} from "./package-rules";
import { hasSetupHook, useSetupWizard } from "./use-setup-wizard";

export type PackagesSectionProps = {
  /** The edited project's id (personal or team); null while creating. */
  targetId: string | null;
  houdiniVersion: string;
  rows: PackageRow[];
  onRowsChange: (rows: PackageRow[]) => void;
  includeDefaultPackage: boolean;
  onIncludeDefaultPackageChange: (on: boolean) => void;
  discovery: PackageDiscovery | null;
  isDiscovering: boolean;
  overrides: Overrides;
  onOverridesChange: (next: Overrides) => void;
  customRows: EnvRow[];
  onCustomRowsChange: (rows: EnvRow[]) => void;
  /** The project's stored methods, which custom rows taken over as overrides keep. */
  storedEnvVarMethods: Record<string, EnvVarMethod>;
  onScheduleSave: () => void;
  /** A team project's published variables: overrides that differ from them are marked. */
  published?: PublishedVariables;
};

/** The scope's library as a set of package paths with their titles. */
function useLibraryTitles(): Map<string, string> {
  const scope = useScopeStore((s) => s.scope);
  const personal = useAuthStore((s) => s.library);
  const byOrg = useScopeStore((s) => s.libraryByOrg);
  const items = scope.kind === "personal" ? personal : (byOrg[scope.slug] ?? []);
  return new Map(items.map((item) => [item.path, item.packageTitle]));
}

/** Keeps the overrides map in step with discovery (see takeOverOverrides and pruneOverrides). */
function useOverridesLifecycle(props: PackagesSectionProps) {
  const tookOver = useRef(false);
  const latest = useRef(props);
  latest.current = props;
  useEffect(() => {
    const p = latest.current;
    const vars = p.discovery?.envVars ?? [];
    if (p.isDiscovering) return;
    if (!tookOver.current) {
      if (vars.length === 0) return;
      tookOver.current = true;
      const next = takeOverOverrides(p.customRows, vars, p.overrides, p.storedEnvVarMethods);
      if (next.rows.length !== p.customRows.length) p.onCustomRowsChange(next.rows);
      if (JSON.stringify(next.overrides) !== JSON.stringify(p.overrides)) p.onOverridesChange(next.overrides);
      return;
    }
    if (vars.length === 0 && p.rows.length > 0) return;
    const pruned = pruneOverrides(p.overrides, vars);
    if (Object.keys(pruned).length !== Object.keys(p.overrides).length) {
      p.onOverridesChange(pruned);
      p.onScheduleSave();
    }
  }, [props.discovery, props.isDiscovering]);
}

export function PackagesSection(props: PackagesSectionProps) {
  const { rows, discovery, overrides, targetId } = props;
  const devLinks = useDevPackagesFor(targetId);
  const devLinksReady = useCreatorStore((s) => targetId === null || Object.hasOwn(s.devPackagesByTargetId, targetId));
  const library = useLibraryTitles();
  const [pickerOpen, setPickerOpen] = useState(false);
  const [collapsed, setCollapsed] = useState<string[]>([]);
  useOverridesLifecycle(props);

  useEffect(() => {
    if (targetId) void useCreatorStore.getState().fetchDevPackagesForTarget(targetId);
  }, [targetId]);

  const vars = discovery?.envVars ?? [];
  const setOverride = (key: string, override: Overrides[string]) => {
    props.onOverridesChange({ ...overrides, [key]: override });
    props.onScheduleSave();
  };
  const wizard = useSetupWizard({
    rows,
    discovery,
    isDiscovering: props.isDiscovering,
    devLinks,
    devLinksReady,
    overrides,
    customRows: props.customRows,
    setOverrides: (next) => {
      props.onOverridesChange(next);
      props.onScheduleSave();
    },
    setCustomRows: props.onCustomRowsChange,
    onScheduleSave: props.onScheduleSave,
  });

  const unfilled = unfilledKeys(rows, vars, overrides);
  const anyWizard = rows.some((row) => !row.disabled && hasSetupHook(discovery, row.value));
  const updateRow = (index: number, patch: Partial<PackageRow>) =>
    props.onRowsChange(rows.map((row, i) => (i === index ? { ...row, ...patch } : row)));

  return (
    <section className="space-y-3" aria-labelledby="packages-heading">
      <div className="flex items-center gap-2">
        <h2 id="packages-heading" className="text-base font-semibold">
          Packages
        </h2>
        {props.isDiscovering && <Spinner size="sm" label="Discovering..." className="text-xs text-muted-foreground" />}
      </div>

      {unfilled.length > 0 && (
        <div role="alert" className="rounded-md border border-amber-500/40 bg-amber-500/10 p-3 text-sm">
          <p className="flex items-center gap-2 font-medium text-amber-400">
            <AlertTriangle className="size-4" aria-hidden="true" />
            {unfilled.length === 1
              ? "One package variable needs a value"
              : `${unfilled.length} package variables need values`}
          </p>
          <p className="mt-1 text-muted-foreground">
            {unfilled.join(", ")} — declared as required with no default. Installing this project fails until each has
            a value.
            {anyWizard && " A package offering Configure… runs its wizard automatically; use the button to run it again."}
          </p>
        </div>
      )}

      <div className="space-y-2">
        {rows.map((row, index) => {
          const link = devLinks.find((l) => l.name === row.value);
          const isOverride = link !== undefined && library.has(row.value);
          const declared = vars.filter((v) => packageSpecMatches(row.value, v.packageName));
          const isCollapsed = collapsed.includes(row.value);
          const title = library.get(row.value) ?? row.value;
          const running = wizard.running.includes(row.value);
          return (
            <div
              key={`${row.value}-${index}`}
              data-package={row.value}
              className={cn(
                "rounded-md border p-3",
                link && "border-amber-500/40 bg-amber-500/5",
                row.disabled && "opacity-60",
              )}
            >
              <div className="flex items-center gap-2">
                <span
                  className="inline-flex"
                  title={
                    row.disabled
                      ? "Re-enable this package — env var overrides are preserved while disabled."
                      : "Disable this package — skips install/launch but keeps env var overrides."
                  }
                >
                  <Switch
                    checked={!row.disabled}
                    aria-label={`Enable ${row.value}`}
                    onCheckedChange={(on) => updateRow(index, { disabled: !on })}
                  />
                </span>
                {declared.length > 0 ? (
                  <button
                    type="button"
                    className="flex min-w-0 items-center gap-1 text-sm font-medium"
                    aria-label={isCollapsed ? "Expand package config" : "Collapse package config"}
                    onClick={() =>
                      setCollapsed((c) => (isCollapsed ? c.filter((p) => p !== row.value) : [...c, row.value]))
                    }
                  >
                    {isCollapsed ? <ChevronRight className="size-4" /> : <ChevronDown className="size-4" />}
                    <span className="truncate">{title}</span>
                  </button>
                ) : (
                  <span className="min-w-0 truncate text-sm font-medium">{title}</span>
                )}
                {link && (
                  <span className="rounded bg-amber-500/20 px-1.5 py-0.5 text-[11px] font-medium text-amber-400">
                    {isOverride ? "Dev Override" : "Local"}
                  </span>
                )}
                <div className="ml-auto flex items-center gap-1">
                  {!link && (
                    <VersionSelect path={row.value} version={row.version} onChange={(v) => updateRow(index, { version: v })} />
                  )}
                  {hasSetupHook(discovery, row.value) && (
                    <Button
                      variant="outline"
                      size="sm"
                      title="Run this package's bf_setup wizard"
                      disabled={running}
                      onClick={() => void wizard.run(row.value, row.version)}
                    >
                      {running ? <Spinner size="sm" /> : <Settings2 aria-hidden="true" />}
                      Configure
                    </Button>
                  )}
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label="Remove package"
                    title="Remove package"
                    onClick={() => props.onRowsChange(rows.filter((_, i) => i !== index))}
                  >
                    <Trash2 />
                  </Button>
                </div>
              </div>
              {!link && <CompatibilityNote path={row.value} version={row.version} houdiniVersion={props.houdiniVersion} />}
              {!isCollapsed && declared.length > 0 && (
                <div className="mt-2 space-y-1.5 pl-10">
                  {declared.map((variable) => (
                    <VariableLine
                      key={`${variable.packageName}:${variable.key}`}
                      variable={variable}
                      vars={vars}
                      overrides={overrides}
                      onChange={setOverride}
                      changed={overrideDiffersFromPublished(variable.key, overrides[variable.key], props.published)}
                    />
                  ))}
                </div>
              )}
            </div>
          );
        })}
      </div>

      <Button variant="outline" size="sm" onClick={() => setPickerOpen(true)}>
        <Plus aria-hidden="true" /> Add Packages
      </Button>

      <label className="flex items-center justify-between gap-4 rounded-md border p-3">
        <span>
          <span className="block text-sm font-medium">Include default package</span>
          <span className="block text-xs text-muted-foreground">Auto-install the Brackenfold default package in this project.</span>
        </span>
        <Switch
          checked={props.includeDefaultPackage}
          aria-label="Include default package"
          onCheckedChange={props.onIncludeDefaultPackageChange}
        />
      </label>

      <AddPackagesDialog open={pickerOpen} onOpenChange={setPickerOpen} rows={rows} onConfirm={props.onRowsChange} />
    </section>
  );
}

function VariableLine({
  variable,
  vars,
  overrides,
  onChange,
  changed,
}: {
  variable: PackageEnvVar;
  vars: PackageEnvVar[];
  overrides: Overrides;
  onChange: (key: string, override: Overrides[string]) => void;
  /** Differs from the published team project. */
  changed: boolean;
}) {
  const value = effectiveValue(variable, overrides);
  const method = effectiveMethod(variable, overrides);
  const unfilled = isUnfilled(variable, overrides);
  const others = conflictingPackages(variable, vars, overrides);
  const current = overrides[variable.key];
  return (
    <div
      className={cn("flex items-center gap-2", changed && "border-l-2 border-yellow-500 pl-2")}
      data-variable={variable.key}
      data-changed={changed || undefined}
    >
      <code className="w-48 shrink-0 truncate text-xs">{variable.key}</code>
      <EnvMethodSelect
        label={`Method of ${variable.key}`}
        value={method}
        onChange={(m) => onChange(variable.key, { method: m, value: current?.value ?? variable.value })}
      />
      <Input
        aria-label={`Value of ${variable.key}`}
        className={cn("h-8 flex-1 text-xs", unfilled && "border-amber-500")}
        placeholder={variable.required ? "Required — no default" : undefined}
        value={value}
        onChange={(e) =>
          onChange(variable.key, { value: e.target.value, method: current?.method ?? effectiveMethod(variable, {}) })
        }
      />
      {variable.required && <RequiredBadge unfilled={unfilled} />}
      {others.length > 0 && <ConflictBadge title={`Also set by: ${others.join(", ")}`} />}
    </div>
  );
}
