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
import { commands } from "../../lib/bindings";
import { reportUiError } from "../../lib/report";
import { useCreatorStore } from "../../stores/creator";

export function DevScriptsMenu({ devPackagePath, children }: { devPackagePath: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const link = useCreatorStore((s) => s.allDevPackages.find((l) => l.path === devPackagePath));
  return (
    <DropdownMenu open={open} onOpenChange={setOpen} modal={false}>
      <DropdownMenuTrigger asChild>
        <div
          onPointerDown={(e) => e.button === 2 || e.preventDefault()}
          onContextMenu={(e) => {
            e.preventDefault();
            setOpen(true);
          }}
        >
          {children}
        </div>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        <DropdownMenuLabel className="flex items-center gap-2">
          <Terminal className="size-4" aria-hidden="true" />
          Scripts
        </DropdownMenuLabel>
        <DropdownMenuItem disabled>No scripts defined</DropdownMenuItem>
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
