// The project's own environment variables: rows of key, method and value that can be switched
// off without losing their value, with the conflicts a save would resolve.
import { Plus, Trash2 } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { cn } from "../../../components/ui/cn";
import { Input } from "../../../components/ui/input";
import { Switch } from "../../../components/ui/switch";
import type { EnvVarMethod, PackageEnvVar } from "../../../lib/bindings";
import { ConflictBadge, EnvMethodSelect } from "./env-controls";
import type { EnvRow } from "./package-rules";

/** The published project's variables, for the marks of a team project's changed rows. */
export type PublishedVariables = { envVars: Record<string, string>; envVarMethods: Record<string, EnvVarMethod> };

export function rowDiffersFromPublished(row: EnvRow, published: PublishedVariables | undefined): boolean {
  if (!published) return false;
  return (
    !Object.hasOwn(published.envVars, row.key) ||
    published.envVars[row.key] !== row.value ||
    (published.envVarMethods[row.key] ?? "set") !== row.method
  );
}

/**
 * A package variable's override against the published project: an override whose value or
 * method differs, or no override where the published project sets the key.
 */
export function overrideDiffersFromPublished(
  key: string,
  override: { value: string; method: EnvVarMethod } | undefined,
  published: PublishedVariables | undefined,
): boolean {
  if (!published) return false;
  if (!override) return Object.hasOwn(published.envVars, key);
  return rowDiffersFromPublished({ key, value: override.value, method: override.method }, published);
}

export function CustomVariablesSection({
  rows,
  onRowsChange,
  declared,
  published,
  onTextInput,
}: {
  rows: EnvRow[];
  onRowsChange: (rows: EnvRow[]) => void;
  /** The variables the project's packages declare. */
  declared: PackageEnvVar[];
  published?: PublishedVariables;
  onTextInput: () => void;
}) {
  const update = (index: number, patch: Partial<EnvRow>) =>
    onRowsChange(rows.map((row, i) => (i === index ? { ...row, ...patch } : row)));
  return (
    <section className="space-y-3" aria-labelledby="custom-variables-heading">
      <h2 id="custom-variables-heading" className="text-base font-semibold">
        Custom Variables
      </h2>
      {rows.map((row, index) => {
        const setBy = [...new Set(declared.filter((v) => v.key === row.key).map((v) => v.packageName))];
        const duplicate = rows.some((other, i) => i !== index && other.key === row.key && row.key !== "");
        return (
          <div
            key={index}
            className={cn(
              "flex items-center gap-2 rounded-md border p-2",
              rowDiffersFromPublished(row, published) && "border-yellow-500",
              row.disabled && "opacity-60",
            )}
          >
            <span
              className="inline-flex"
              title={
                row.disabled
                  ? "Re-enable this variable — its value is preserved while disabled."
                  : "Disable this variable — skipped at launch but its value is kept."
              }
            >
              <Switch
                checked={!row.disabled}
                aria-label={`Enable variable ${row.key || index + 1}`}
                onCheckedChange={(on) => update(index, { disabled: !on })}
              />
            </span>
            <Input
              className="h-8 w-48 text-xs"
              placeholder="KEY"
              aria-label="Variable key"
              value={row.key}
              onChange={(e) => {
                update(index, { key: e.target.value });
                onTextInput();
              }}
            />
            <EnvMethodSelect label="Variable method" value={row.method} onChange={(method) => update(index, { method })} />
            <Input
              className="h-8 flex-1 text-xs"
              placeholder="value"
              aria-label="Variable value"
              value={row.value}
              onChange={(e) => {
                update(index, { value: e.target.value });
                onTextInput();
              }}
            />
            {setBy.length > 0 ? (
              <ConflictBadge
                title={`Set by package ${setBy.join(", ")} — this row's value will be ignored when the project is saved.`}
              />
            ) : (
              duplicate && (
                <ConflictBadge title="Another row defines the same key — only one row's value can be saved." />
              )
            )}
            <Button
              variant="ghost"
              size="icon"
              aria-label="Remove variable"
              title="Remove variable"
              onClick={() => onRowsChange(rows.filter((_, i) => i !== index))}
            >
              <Trash2 />
            </Button>
          </div>
        );
      })}
      <Button
        variant="outline"
        size="sm"
        onClick={() => onRowsChange([...rows, { key: "", value: "", method: "set" }])}
      >
        <Plus aria-hidden="true" /> Add Variable
      </Button>
    </section>
  );
}
