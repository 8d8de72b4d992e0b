// The right-click menu of a card whose package has a dev folder: the folder's package scripts,
// and "Open dev folder" for a known dev link.
import { Terminal } from "lucide-react";
import { useState, type ReactNode } from "react";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../components/ui/dropdown-menu";
import { commands, type PackageScriptsSource } from "../../lib/bindings";
import { reportUiError } from "../../stores/report";
import { useCreatorStore } from "../../stores/creator";
import { scriptSourceKey, useScriptsStore } from "../../stores/scripts";

export function DevScriptsMenu({ devPackagePath, children }: { devPackagePath: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const source: PackageScriptsSource = { type: "path", path: devPackagePath };
  const key = scriptSourceKey(source);
  const result = useScriptsStore((s) => s.scriptsBySourceKey[key]);
  const loading = useScriptsStore((s) => s.loadingSourceKeys.includes(key));
  const link = useCreatorStore((s) => s.allDevPackages.find((l) => l.path === devPackagePath));

  const onOpenChange = (next: boolean) => {
    setOpen(next);
    if (!next) return;
    const scripts = useScriptsStore.getState();
    void scripts.initListener();
    void scripts.fetchPackageScripts(source);
  };
  const scripts = result?.scripts ?? [];
  return (
    <DropdownMenu open={open} onOpenChange={onOpenChange} modal={false}>
      <DropdownMenuTrigger asChild>
        <div
          onPointerDown={(e) => e.button === 2 || e.preventDefault()}
          onContextMenu={(e) => {
            e.preventDefault();
            onOpenChange(true);
          }}
        >
          {children}
        </div>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        <DropdownMenuLabel className="flex items-center gap-2">
          <Terminal className="size-4" aria-hidden="true" />
          {result?.packageName || "Scripts"}
        </DropdownMenuLabel>
        {loading ? (
          <DropdownMenuItem disabled>Loading...</DropdownMenuItem>
        ) : scripts.length === 0 ? (
          <DropdownMenuItem disabled>No scripts defined</DropdownMenuItem>
        ) : (
          scripts.map((script) => (
            <DropdownMenuItem
              key={script.name}
              title={script.description ?? undefined}
              onSelect={() => void useScriptsStore.getState().runPackageScript(source, script.name)}
            >
              {script.label || script.name}
            </DropdownMenuItem>
          ))
        )}
        {link && (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem
              onSelect={() =>
                void commands
                  .openDevPackageDir(link.name)
                  .catch((error) => reportUiError("Failed to open dev folder", error))
              }
            >
              Open dev folder
            </DropdownMenuItem>
          </>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
