// One project of the list: its banner behind the text, name and version, package count and
// last use, and a menu (right click) to edit or delete it and, for a project with dev packages,
// to build those in debug for dev launches. The launch controls sit in `actions`;
// a team project adds its background sync's package state and its unpublished draft.
import { Check, GripVertical, Pencil, Trash2 } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Badge } from "../../components/ui/badge";
import { cn } from "../../components/ui/cn";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../components/ui/deferred-popups";
import { bareUntilUsed, useFirstUse, withFullRef } from "../../components/ui/first-use";
import { formatRelativeTime } from "../../lib/relative-time";
import type { PackageSyncStatus } from "../../stores/sync";
import { DiscardDraftItem, PackageSyncIndicator, PublishChangesButton } from "./team/TeamCardParts";
import { useProjectImage } from "./images/project-image";

export type CardProject = {
  id: string;
  name: string;
  houdiniVersion?: string | null;
  packageIds?: string[] | null;
  bannerUrl?: string | null;
  lastUsed?: string | null;
  updatedAt?: string | null;
};

export function packageLine(project: CardProject, draftPackageIds?: string[], devPackageNames?: string[]): string {
  const ids = draftPackageIds ?? project.packageIds ?? [];
  const n = ids.length;
  let text = `${n} ${n === 1 ? "package" : "packages"}`;
  const names = new Set(devPackageNames ?? []);
  const dev = ids.filter((id) => {
    const at = id.lastIndexOf("@");
    return names.has(at > 0 && at < id.length - 1 ? id.slice(0, at) : id);
  }).length;
  if (dev > 0) text += ` (${dev} dev)`;
  const when = project.lastUsed ?? project.updatedAt;
  return when ? `${text} · ${formatRelativeTime(when)}` : text;
}

export function ProjectCard({
  project,
  canEdit,
  hasDraft,
  progress,
  draftPackageIds,
  draftName,
  packageSyncStatus,
  pendingChanges,
  devPackageNames,
  dragHandle,
  actions,
  extraMenuItems,
  debugBuild,
  onEdit,
  onDelete,
  onPublish,
  onDiscardDraft,
  onMenuOpen,
}: {
  project: CardProject;
  canEdit: boolean;
  hasDraft?: boolean;
  /** A launch or preparation under way replaces the package line. */
  progress?: ReactNode;
  draftPackageIds?: string[];
  /** The name an unpublished draft gives the project. */
  draftName?: string;
  packageSyncStatus?: PackageSyncStatus;
  /** The names of what an unpublished draft changes. */
  pendingChanges?: string[];
  devPackageNames?: string[];
  dragHandle?: ReactNode;
  actions?: ReactNode;
  extraMenuItems?: ReactNode;
  /** The "Debug build (dev launches)" item; given only for a project with dev packages. */
  debugBuild?: { checked: boolean; onToggle: () => void };
  onEdit: () => void;
  onDelete: () => void;
  onPublish?: () => void;
  onDiscardDraft?: () => void;
  onMenuOpen?: () => void;
}) {
  const banner = useProjectImage(project.bannerUrl);
  const [menuOpen, setMenuOpen] = useState(false);
  // The menu mounts at the first right click or focus of the card, not with every card of a list.
  const menu = useFirstUse();
  const draftShown = canEdit && !!hasDraft;
  // The user renamed it: the card says what they called it, the yellow edge that it waits.
  const name = (draftShown && draftName) || project.name;
  const openMenu = () => {
    menu.markUsed(false);
    setMenuOpen(true);
    onMenuOpen?.();
  };
  const card = (
    <div
      data-project-card={project.id}
      role={canEdit ? "button" : undefined}
      tabIndex={canEdit ? 0 : undefined}
      aria-label={name}
      onClick={(event) => {
        event.preventDefault();
        if (canEdit) onEdit();
      }}
      onPointerDown={(event) => {
        // The menu opens on a right click only.
        if (event.button === 0) event.preventDefault();
      }}
      onKeyDown={(event) => {
        if (canEdit && (event.key === "Enter" || event.key === " ")) {
          event.preventDefault();
          onEdit();
        } else if (!menu.used && event.key === "ArrowDown" && event.target === event.currentTarget) {
          // A card that took the focus from a click is still bare: the arrow opens its menu.
          event.preventDefault();
          openMenu();
        }
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        openMenu();
      }}
      className={cn(
        "relative flex items-center gap-3 overflow-hidden rounded-lg border bg-card px-3 py-3 text-left",
        canEdit && "cursor-pointer hover:bg-accent/40",
        banner && "min-h-16",
        draftShown && "border-yellow-500",
      )}
    >
      {banner && (
        <>
          <img src={banner} alt="" aria-hidden="true" className="absolute inset-0 size-full object-cover" />
          <div aria-hidden="true" className="absolute inset-0 bg-gradient-to-r from-card via-card/85 to-card/20" />
        </>
      )}
      {dragHandle}
      <div className="relative min-w-0 flex-1" title={canEdit ? "Edit project" : undefined}>
        <div className="flex items-center gap-2">
          <span className="truncate font-medium">{name}</span>
          {project.houdiniVersion && <Badge variant="secondary">v{project.houdiniVersion}</Badge>}
        </div>
        <div className="truncate text-xs text-muted-foreground">
          {progress ?? packageLine(project, draftPackageIds, devPackageNames)}
        </div>
      </div>
      <div className="relative flex items-center gap-1">
        <PackageSyncIndicator status={packageSyncStatus} />
        {draftShown && onPublish && <PublishChangesButton changes={pendingChanges ?? []} onPublish={onPublish} />}
        {actions}
      </div>
    </div>
  );
  if (!menu.used) {
    // Until then the card carries what the menu's trigger gives it, and focus on the card itself
    // mounts the menu so that the keyboard finds it ready.
    return bareUntilUsed(card, menu, {
      hover: false,
      props: { type: "button", "aria-haspopup": "menu", "aria-expanded": false, "data-state": "closed" },
    });
  }
  return (
    <DropdownMenu
      open={menuOpen}
      onOpenChange={(open) => {
        setMenuOpen(open);
        if (open) onMenuOpen?.();
      }}
    >
      <DropdownMenuTrigger asChild>{withFullRef(card, menu)}</DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        {canEdit && (
          <DropdownMenuItem onSelect={onEdit}>
            <Pencil aria-hidden="true" /> Edit
          </DropdownMenuItem>
        )}
        {draftShown && onDiscardDraft && <DiscardDraftItem onDiscard={onDiscardDraft} />}
        {debugBuild && (
          <>
            {canEdit && <DropdownMenuSeparator />}
            <DropdownMenuItem
              role="menuitemcheckbox"
              aria-checked={debugBuild.checked}
              onSelect={debugBuild.onToggle}
            >
              <Check aria-hidden="true" className={debugBuild.checked ? undefined : "invisible"} />
              Debug build (dev launches)
            </DropdownMenuItem>
          </>
        )}
        {extraMenuItems && (
          <>
            {canEdit && <DropdownMenuSeparator />}
            {extraMenuItems}
          </>
        )}
        {canEdit && (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={onDelete} className="text-destructive">
              <Trash2 aria-hidden="true" /> Delete
            </DropdownMenuItem>
          </>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function DragHandle({ ref, ...props }: { ref?: (element: HTMLElement | null) => void } & Record<string, unknown>) {
  return (
    <button
      ref={ref}
      type="button"
      aria-label="Reorder project"
      className="relative cursor-grab touch-none text-muted-foreground"
      onClick={(event) => event.stopPropagation()}
      {...props}
    >
      <GripVertical className="size-4" />
    </button>
  );
}
