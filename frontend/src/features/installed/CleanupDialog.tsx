// "Clean up unused resources?": the unused Houdini installations go in one uninstall (one
// prompt), then the unused package versions one by one, with the run's progress and outcome.
import { useState } from "react";
import { Button } from "../../components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../../components/ui/dialog";
import { Progress } from "../../components/ui/progress";
import { reportUiError } from "../../stores/report";
import { useHoudiniStore } from "../../stores/houdini";
import { useInstalledPackagesStore } from "../../stores/installed-packages";
import type { CleanupCandidates } from "./installed-usage";

type Run = { current: number; total: number; item: string; done: string[]; failed: string[] };

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function CleanupDialog({
  open,
  onOpenChange,
  candidates,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  candidates: CleanupCandidates;
}) {
  const [run, setRun] = useState<Run | null>(null);

  const start = async () => {
    const houdiniLabels = candidates.installations.map((i) => `Houdini ${i.version}`);
    const packageLabels = candidates.packages.map((p) => `${p.name} v${p.version}`);
    const total = houdiniLabels.length + packageLabels.length;
    const state: Run = { current: 1, total, item: "", done: [], failed: [] };
    const show = () => setRun({ ...state, done: [...state.done], failed: [...state.failed] });
    if (houdiniLabels.length > 0) {
      state.current = 1;
      state.item = houdiniLabels.length === 1 ? houdiniLabels[0] : `${houdiniLabels.length} Houdini installations`;
      show();
      try {
        await useHoudiniStore.getState().uninstallInstallations(candidates.installations.map((i) => i.path));
        state.done.push(...houdiniLabels);
      } catch (error) {
        reportUiError("Failed to batch-uninstall Houdini", error);
        state.failed.push(...houdiniLabels);
      }
    }
    for (const [index, pkg] of candidates.packages.entries()) {
      state.current = houdiniLabels.length + index + 1;
      state.item = packageLabels[index];
      show();
      try {
        await useInstalledPackagesStore.getState().removePackage(pkg.name, pkg.version);
        state.done.push(packageLabels[index]);
      } catch (error) {
        reportUiError(`Failed to remove ${packageLabels[index]}`, error);
        state.failed.push(packageLabels[index]);
      }
    }
    state.current = total;
    state.item = "";
    show();
    await sleep(state.failed.length > 0 ? 2000 : 800);
    setRun(null);
    onOpenChange(false);
  };

  const running = run !== null;
  return (
    <Dialog open={open} onOpenChange={(next) => !running && onOpenChange(next)}>
      <DialogContent
        hideClose={running}
        onEscapeKeyDown={(e) => running && e.preventDefault()}
        onInteractOutside={(e) => running && e.preventDefault()}
      >
        {run ? (
          <div className="space-y-3">
            <DialogHeader>
              <DialogTitle>{run.item === "" ? "Cleanup complete" : "Cleaning up..."}</DialogTitle>
            </DialogHeader>
            <Progress value={run.current} max={Math.max(run.total, 1)} />
            <p className="text-sm text-muted-foreground">
              {run.item !== "" ? `Removing ${run.item}...` : `${run.done.length} of ${run.total} removed`} (
              {run.current}/{run.total})
            </p>
            {run.done.length > 0 && (
              <ul className="max-h-48 space-y-0.5 overflow-y-auto text-sm" aria-label="Clean-up results">
                {run.done.map((label) => (
                  <li key={`done-${label}`} className="text-green-500">
                    ✓ {label}
                  </li>
                ))}
                {run.failed.map((label) => (
                  <li key={`failed-${label}`} className="text-red-500">
                    ✗ {label}
                  </li>
                ))}
              </ul>
            )}
          </div>
        ) : (
          <div className="space-y-3">
            <DialogHeader>
              <DialogTitle>Clean up unused resources?</DialogTitle>
            </DialogHeader>
            <p className="text-sm">The following unused items will be permanently removed:</p>
            {candidates.installations.length > 0 && (
              <div className="text-sm">
                <p className="font-medium">Houdini Installations ({candidates.installations.length})</p>
                <ul className="pl-4">
                  {candidates.installations.map((i) => (
                    <li key={i.path}>Houdini {i.version}</li>
                  ))}
                </ul>
              </div>
            )}
            {candidates.packages.length > 0 && (
              <div className="text-sm">
                <p className="font-medium">ZEL Packages ({candidates.packages.length})</p>
                <ul className="pl-4">
                  {candidates.packages.map((p) => (
                    <li key={`${p.name}@${p.version}`}>
                      {p.name} v{p.version}
                    </li>
                  ))}
                </ul>
              </div>
            )}
            <p className="text-sm text-muted-foreground">This action cannot be undone.</p>
            <DialogFooter>
              <Button variant="outline" onClick={() => onOpenChange(false)}>
                Cancel
              </Button>
              <Button variant="destructive" onClick={() => void start()}>
                Clean up
              </Button>
            </DialogFooter>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
