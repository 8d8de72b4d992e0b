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

/**
 * The steps one launch is expected to pass through, and where it is: a launch shows "(1/n)" on
 * its first step and counts up as its phases arrive, whatever their place in the fixed table.
 * The plan is a guess made at the start (a team project syncs first, a dev launch builds, a
 * project with packages installs them); a step that never comes is dropped when a later one
 * arrives and an unforeseen one is added, so the count stays consecutive.
 */
export type LaunchSteps = {
  plan: LaunchPhase[];
  index: number;
  /** False while the first step is only the launch's own guess, before any event. */
  confirmed: boolean;
};

export function planLaunchSteps(options: { team: boolean; dev: boolean; hasPackages: boolean }): LaunchSteps {
  const plan: LaunchPhase[] = [];
  if (options.team) plan.push("syncing");
  if (options.dev) plan.push("building");
  plan.push("preparing");
  if (options.hasPackages) plan.push("resolving");
  plan.push("launching");
  return { plan, index: 0, confirmed: false };
}

export function advanceLaunchSteps(steps: LaunchSteps, phase: LaunchPhase): LaunchSteps {
  const plan = [...steps.plan];
  if (phase === "complete") return { plan, index: plan.length - 1, confirmed: true };
  if (steps.confirmed && plan[steps.index] === phase) return steps;
  // The first event may replace the guessed first step; later ones take the next slot.
  const next = steps.confirmed ? steps.index + 1 : steps.index;
  // "resolving" before the project folder is set up is the wait for another dev build, not
  // the package install that follows it.
  const gateWait = phase === "resolving" && plan.indexOf("preparing", next) >= 0;
  const ahead = gateWait ? -1 : plan.indexOf(phase, next);
  if (ahead >= 0) plan.splice(next, ahead - next);
  else plan.splice(next, 0, phase);
  return { plan, index: next, confirmed: true };
}

export type LaunchProgress = { phase: LaunchPhase; message: string; steps?: LaunchSteps };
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
    const step = launch.steps ? launch.steps.index + 1 : (LAUNCH_PHASE_STEPS[launch.phase] ?? 1);
    const total = launch.steps ? launch.steps.plan.length : LAUNCH_TOTAL_STEPS;
    return named(name, `${launch.message} (${step}/${total})`);
  }
  return null;
}
