// The small controls of variable lines: the combine-method select and the "required" and
// "conflict" badges.
import { AlertTriangle } from "lucide-react";
import type { EnvVarMethod } from "../../../lib/bindings";
import { Tooltip } from "../../../components/ui/tooltip";
import { cn } from "../../../components/ui/cn";

export function EnvMethodSelect({
  value,
  onChange,
  label,
}: {
  value: EnvVarMethod;
  onChange: (method: EnvVarMethod) => void;
  label: string;
}) {
  return (
    <select
      aria-label={label}
      value={value}
      onChange={(e) => onChange(e.target.value as EnvVarMethod)}
      className="h-8 rounded-md border bg-background px-2 text-xs"
    >
      <option value="set">set</option>
      <option value="prepend">prepend</option>
      <option value="append">append</option>
    </select>
  );
}

export function RequiredBadge({ unfilled }: { unfilled: boolean }) {
  const text = unfilled
    ? "This package requires a value for this variable. Installing the project fails until it is set."
    : "This package marks this variable as required.";
  return (
    <Tooltip content={text}>
      <span
        className={cn(
          "inline-flex items-center gap-1 rounded px-1.5 py-0.5 text-[11px]",
          unfilled ? "bg-amber-500/15 text-amber-400" : "bg-muted text-muted-foreground",
        )}
        title={text}
      >
        {unfilled && <AlertTriangle className="size-3" aria-hidden="true" />}
        required
      </span>
    </Tooltip>
  );
}

export function ConflictBadge({ title }: { title: string }) {
  return (
    <span
      className="inline-flex items-center gap-1 rounded bg-destructive/15 px-1.5 py-0.5 text-[11px] text-destructive"
      title={title}
    >
      <AlertTriangle className="size-3" aria-hidden="true" />
      conflict
    </span>
  );
}
