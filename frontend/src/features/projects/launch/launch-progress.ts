// The step counter of a launch or a preparation, and the status bar's text for it.
import type { LaunchPhase, PreparationPhase } from "../../../lib/bindings";

export const LAUNCH_PHASE_STEPS: Record<LaunchPhase, number> = {
  syncing: 1,
  building: 2,
  preparing: 3,
  resolving: 4,
  launching: 5,
  complete: 5,
};
export const LAUNCH_TOTAL_STEPS = 5;

export const PREPARATION_PHASE_STEPS: Record<PreparationPhase, number> = {
  checking: 1,
  fetching_builds: 2,
  installing_houdini: 3,
  downloading: 4,
  verifying: 5,
  syncing_packages: 6,
  complete: 6,
};
export const PREPARATION_TOTAL_STEPS = 6;

export type LaunchProgress = { phase: LaunchPhase; message: string };
export type PreparationProgress = { phase: PreparationPhase; message: string; progress?: number };

function named(name: string | undefined, text: string): string {
  return name ? `${name}: ${text}` : text;
}

/** A preparation wins over a launch; none when neither runs. */
export function progressText(
  name: string | undefined,
  preparation: PreparationProgress | null,
  launch: LaunchProgress | null,
): string | null {
  if (preparation) {
    const percent =
      preparation.phase === "downloading" && preparation.progress !== undefined
        ? ` (${Math.round(preparation.progress)}%)`
        : "";
    const step = PREPARATION_PHASE_STEPS[preparation.phase] ?? 1;
    return named(name, `${preparation.message}${percent} (${step}/${PREPARATION_TOTAL_STEPS})`);
  }
  if (launch) {
    // Each phase keeps its place in the fixed table, so a launch that skips a phase (no team
    // sync, no dev build) jumps ahead rather than renumbering the steps it does pass through.
    const step = LAUNCH_PHASE_STEPS[launch.phase] ?? 1;
    return named(name, `${launch.message} (${step}/${LAUNCH_TOTAL_STEPS})`);
  }
  return null;
}
