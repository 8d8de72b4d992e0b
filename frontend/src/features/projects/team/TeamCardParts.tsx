// The parts a team project's card adds to a project card: the background sync's package state,
// the "Publish changes" button with the pending changes, and the menu item that discards them.
import { CircleAlert, LoaderCircle, Upload, Undo2 } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { DeferredTooltip, DropdownMenuItem } from "../../../components/ui/deferred-popups";
import type { PackageSyncStatus } from "../../../stores/sync";

/** Nothing once the packages are ready; a spinner while syncing, an alert icon otherwise. */
export function PackageSyncIndicator({ status }: { status: PackageSyncStatus | undefined }) {
  if (!status || status.status === "ready") return null;
  const text = status.message || status.status;
  return (
    <DeferredTooltip content={text}>
      <span role="status" aria-label={text} data-package-sync={status.status} className="text-muted-foreground">
        {status.status === "syncing" ? (
          <LoaderCircle className="size-4 animate-spin" aria-hidden="true" />
        ) : (
          <CircleAlert
            className={status.status === "error" ? "size-4 text-destructive" : "size-4 text-yellow-500"}
            aria-hidden="true"
          />
        )}
      </span>
    </DeferredTooltip>
  );
}

export function PublishChangesButton({ changes, onPublish }: { changes: string[]; onPublish: () => void }) {
  return (
    <DeferredTooltip
      bordered="yellow"
      content={
        <div>
          <div className="font-medium">Publish changes</div>
          <div className="text-muted-foreground">{changes.join(", ")}</div>
        </div>
      }
    >
      <Button
        variant="ghost"
        size="icon"
        aria-label="Publish changes"
        className="text-yellow-500"
        onClick={(event) => {
          event.stopPropagation();
          onPublish();
        }}
        onKeyDown={(event) => event.stopPropagation()}
      >
        <Upload aria-hidden="true" />
      </Button>
    </DeferredTooltip>
  );
}

export function DiscardDraftItem({ onDiscard }: { onDiscard: () => void }) {
  return (
    <DropdownMenuItem onSelect={onDiscard}>
      <Undo2 aria-hidden="true" /> Discard unpublished changes
    </DropdownMenuItem>
  );
}
