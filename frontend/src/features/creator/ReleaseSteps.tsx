// The step list of a release: each step's label and state, with the upload's progress.
import { Check, Circle, X } from "lucide-react";
import { Spinner } from "../../components/ui/spinner";
import type { PackResult } from "../../lib/bindings";
import { CREATE_STEP_LABEL, formatArchiveSize, uploadPercent, type ReleaseStep } from "./release-rules";
import type { ReleasePhase } from "./use-release-pipeline";

type StepState = "running" | "done" | "error" | "pending";

export function ReleaseSteps({
  phase,
  newPackageMode,
  createdPath,
  pack,
  archiveUrl,
  destinationName,
  progress,
}: {
  phase: ReleasePhase;
  newPackageMode: boolean;
  createdPath: string | null;
  pack: PackResult | null;
  archiveUrl: string | null;
  destinationName: string | null;
  progress: { sent: number; total: number } | null;
}) {
  const steps: ReleaseStep[] = [...(newPackageMode ? (["create"] as const) : []), "pack", "upload", "register"];
  const current = phase.kind === "running" ? phase.step : phase.kind === "error" ? phase.failedStep : null;
  const stateOf = (step: ReleaseStep, index: number): StepState => {
    if (current !== null) {
      const at = steps.indexOf(current);
      if (index < at) return "done";
      if (index > at) return "pending";
      return phase.kind === "error" ? "error" : "running";
    }
    const kept = { create: createdPath, pack, upload: archiveUrl, register: null }[step];
    return kept || phase.kind === "done" ? "done" : "pending";
  };
  const label = (step: ReleaseStep) => {
    switch (step) {
      case "create":
        return CREATE_STEP_LABEL;
      case "pack":
        return pack ? `Pack package (${formatArchiveSize(pack.sizeBytes)})` : "Pack package";
      case "upload": {
        const base = `Upload to ${destinationName ?? "storage"}`;
        const uploading = phase.kind === "running" && phase.step === "upload" && progress && progress.total > 0;
        return uploading
          ? `${base} — ${formatArchiveSize(progress.sent)} / ${formatArchiveSize(progress.total)}`
          : base;
      }
      case "register":
        return "Register version";
    }
  };
  return (
    <ol className="flex flex-col gap-2" aria-label="Release steps">
      {steps.map((step, index) => {
        const state = stateOf(step, index);
        return (
          <li key={step} data-step={step} data-state={state} className="flex flex-col gap-1 text-sm">
            <span className="flex items-center gap-2">
              {state === "running" && <Spinner size="sm" />}
              {state === "done" && <Check className="size-4 text-green-500" aria-hidden="true" />}
              {state === "error" && <X className="size-4 text-destructive" aria-hidden="true" />}
              {state === "pending" && <Circle className="size-4 text-muted-foreground/40" aria-hidden="true" />}
              {label(step)}
            </span>
            {step === "upload" && state === "running" && progress && progress.total > 0 && (
              <span className="ml-6 h-1 overflow-hidden rounded bg-muted">
                <span
                  className="block h-full bg-primary"
                  style={{ width: `${uploadPercent(progress.sent, progress.total)}%` }}
                />
              </span>
            )}
          </li>
        );
      })}
    </ol>
  );
}
