// One row of a settings card: its title, an optional description and its control.
import type { ReactNode } from "react";

export function SettingRow({ title, description, control }: { title: string; description?: ReactNode; control: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 py-2">
      <div className="min-w-0">
        <div className="text-sm font-medium">{title}</div>
        {description && <div className="text-xs text-muted-foreground">{description}</div>}
      </div>
      {control}
    </div>
  );
}

export function Code({ children }: { children: ReactNode }) {
  // Long paths break where they must rather than widen the card.
  return <code className="rounded bg-muted px-1 font-mono text-[11px] wrap-anywhere">{children}</code>;
}
