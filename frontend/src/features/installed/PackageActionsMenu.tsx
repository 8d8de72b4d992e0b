// The menu of one installed package version: copy its name, remove it (with the projects that
// still reference the package listed in the confirmation).
import { MoreHorizontal } from "lucide-react";
import { useState } from "react";
import { Button } from "../../components/ui/button";
import { ConfirmDialog } from "../../components/ui/confirm-dialog";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../components/ui/dropdown-menu";
import type { ZelPackage } from "../../lib/bindings";
import { reportUiError } from "../../stores/report";
import { useInstalledPackagesStore } from "../../stores/installed-packages";
import { projectsUsingPackage, type UsingProject } from "./installed-usage";

export function PackageActionsMenu({ pkg, referencing }: { pkg: ZelPackage; referencing: UsingProject[] }) {
  const [confirm, setConfirm] = useState(false);
  const [removing, setRemoving] = useState(false);
  const users = projectsUsingPackage(pkg.name, referencing);

  const remove = async () => {
    setRemoving(true);
    try {
      await useInstalledPackagesStore.getState().removePackage(pkg.name, pkg.version);
    } catch (error) {
      reportUiError("Failed to remove package", error);
    } finally {
      setRemoving(false);
      setConfirm(false);
    }
  };

  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button
            variant="ghost"
            size="icon"
            className="size-7 opacity-0 group-hover:opacity-100 focus-visible:opacity-100 data-[state=open]:opacity-100"
            aria-label={`Actions for ${pkg.name} v${pkg.version}`}
          >
            <MoreHorizontal className="size-4" aria-hidden="true" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <DropdownMenuItem
            onSelect={() => navigator.clipboard.writeText(pkg.name).catch((e) => reportUiError("Failed to copy name", e))}
          >
            Copy Package Name
          </DropdownMenuItem>
          <DropdownMenuSeparator />
          <DropdownMenuItem className="text-destructive" onSelect={() => setConfirm(true)}>
            Remove v{pkg.version}
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <ConfirmDialog
        open={confirm}
        onOpenChange={(open) => !removing && setConfirm(open)}
        title={`Remove ${pkg.name} v${pkg.version}?`}
        description="This will permanently delete this package version from local storage. This action cannot be undone."
        confirmLabel="Remove"
        pendingLabel="Removing..."
        pending={removing}
        destructive
        onConfirm={() => void remove()}
      >
        {users.length > 0 && (
          <div className="space-y-1 text-sm">
            <p>The following {users.length === 1 ? "project" : "projects"} reference this package:</p>
            <ul className="max-h-48 list-disc overflow-y-auto pl-5">
              {users.map((p) => (
                <li key={p.id}>
                  {p.name}
                  {p.teamName ? ` (${p.teamName})` : ""}
                </li>
              ))}
            </ul>
          </div>
        )}
      </ConfirmDialog>
    </>
  );
}
