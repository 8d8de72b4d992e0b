// "Houdini build is no longer available": the builds SideFX still lists for the series of a
// project's pinned build, gold ones first, from which the user picks a replacement; read-only
// for those who may not change the project.
import { AlertTriangle } from "lucide-react";
import { useEffect, useState } from "react";
import { Badge } from "../../../components/ui/badge";
import { Button } from "../../../components/ui/button";
import { cn } from "../../../components/ui/cn";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../../components/ui/dialog";
import { Spinner } from "../../../components/ui/spinner";
import type { SideFxBuild } from "../../../lib/bindings";

export type BuildDialogMode = "editable" | "readOnly";

/** The build preselected: the first gold one, else the first listed. */
export function preselectedBuild(builds: SideFxBuild[]): SideFxBuild | null {
  return builds.find((b) => b.release === "gold") ?? builds[0] ?? null;
}

export function buildUnavailableText(
  projectName: string,
  requestedVersion: string,
  mode: BuildDialogMode,
  ownerLabel?: string,
): string {
  const head = `${projectName} pins Houdini ${requestedVersion}, which SideFX no longer lists.`;
  return mode === "readOnly"
    ? `${head} Ask ${ownerLabel} to update the project to one of the builds below.`
    : `${head} Pick a replacement to update the project and retry preparation.`;
}

function BuildRow({
  build,
  selected,
  selectable,
  onSelect,
}: {
  build: SideFxBuild;
  selected: boolean;
  selectable: boolean;
  onSelect: () => void;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      disabled={!selectable}
      data-build={build.build}
      onClick={onSelect}
      className={cn(
        "flex w-full items-center gap-2 rounded-md border px-3 py-2 text-left text-sm",
        selected && "border-primary bg-accent",
        selectable ? "hover:bg-accent/60" : "cursor-default",
      )}
    >
      <span className="font-mono font-medium">{build.build}</span>
      <span className="text-muted-foreground">{build.date}</span>
      {build.release === "daily" && <Badge variant="secondary">daily</Badge>}
    </button>
  );
}

export function BuildUnavailableDialog({
  open,
  onOpenChange,
  projectName,
  requestedVersion,
  availableBuilds,
  mode,
  ownerLabel,
  onConfirm,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  projectName: string;
  requestedVersion: string;
  availableBuilds: SideFxBuild[];
  mode: BuildDialogMode;
  ownerLabel?: string;
  onConfirm: (build: SideFxBuild) => Promise<void>;
}) {
  const [selected, setSelected] = useState<SideFxBuild | null>(null);
  const [working, setWorking] = useState(false);
  useEffect(() => {
    if (open) setSelected(preselectedBuild(availableBuilds));
  }, [open, availableBuilds]);

  const editable = mode === "editable";
  const gold = availableBuilds.filter((b) => b.release === "gold");
  const daily = availableBuilds.filter((b) => b.release === "daily");
  const confirm = async () => {
    if (!selected) return;
    setWorking(true);
    try {
      await onConfirm(selected);
      onOpenChange(false);
    } finally {
      setWorking(false);
    }
  };
  const group = (title: string, builds: SideFxBuild[]) =>
    builds.length > 0 && (
      <div role="radiogroup" aria-label={title} className="space-y-1">
        <p className="text-xs font-semibold text-muted-foreground">{title}</p>
        {builds.map((build) => (
          <BuildRow
            key={`${build.release}-${build.build}`}
            build={build}
            selected={selected === build}
            selectable={editable}
            onSelect={() => setSelected(build)}
          />
        ))}
      </div>
    );

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <AlertTriangle className="size-5 text-amber-500" aria-hidden="true" />
            Houdini build is no longer available
          </DialogTitle>
          <DialogDescription>{buildUnavailableText(projectName, requestedVersion, mode, ownerLabel)}</DialogDescription>
        </DialogHeader>
        {availableBuilds.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            SideFX returned no builds for this Houdini series. The series may have been retired entirely — pick a
            different major version when editing the project.
          </p>
        ) : (
          <div className="max-h-80 space-y-3 overflow-y-auto">
            {group("Production (gold)", gold)}
            {group("Daily", daily)}
          </div>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {editable ? "Cancel" : "Close"}
          </Button>
          {editable && (
            <Button disabled={working || !selected} onClick={() => void confirm()}>
              {working && <Spinner />}
              {working ? "Updating…" : "Update and retry"}
            </Button>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
