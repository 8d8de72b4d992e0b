// Personal projects of the signed-in account, and the launch or preparation under way. The
// Projects view builds its editing and launching on this store.
import { create } from "zustand";
import {
  commands,
  events,
  type CreateProjectRequest,
  type LaunchPhase,
  type LaunchResult,
  type PreparationPhase,
  type ProfilerSpec,
  type Project,
  type UnlistenFn,
  type UpdateProjectRequest,
} from "../lib/bindings";
import { errorMessage } from "../lib/errors";
import { runAction } from "./actions";
import { keepUnchanged } from "./keep-unchanged";
import { rememberLaunchLog } from "./launch-logs";
import { RetryBackoff } from "./retry-backoff";
import { noteServiceAnswered, onServiceAnswered } from "./service-answers";

export type LaunchMode = "launch" | "dev" | "profile";
export type ActiveLaunch = { projectId: string; mode: LaunchMode; phase: LaunchPhase; message: string };
export type ActivePreparation = {
  projectId: string;
  phase: PreparationPhase;
  message: string;
  progress?: number;
  bytesDownloaded?: number;
  totalBytes?: number;
};

// Subscribes first and waits until the subscription is in place, runs the work, and always
// unsubscribes when it settles.
async function withEventListener<T>(subscribe: () => Promise<UnlistenFn>, work: () => Promise<T>): Promise<T> {
  const unlisten = await subscribe();
  try {
    return await work();
  } finally {
    unlisten();
  }
}

/** The waits between pushes of changes that could not reach the service: doubling up to the cap. */
export const kPushRetryFirstMs = 5_000;
export const kPushRetryCapMs = 60_000;

const hasWaiting = (projects: Project[]) => projects.some((p) => p.syncStatus !== "synced");

const orAbsent = <T,>(value: T | null | undefined): T | undefined => (value === null ? undefined : value);

type ProjectsState = {
  projects: Project[];
  activeLaunch: ActiveLaunch | null;
  activePreparation: ActivePreparation | null;
  loading: Record<string, boolean>;
  error: string | null;
  /** Why the last push of local changes failed; null once one succeeds. */
  pushError: string | null;
  fetchProjects: () => Promise<void>;
  createProject: (request: CreateProjectRequest) => Promise<Project>;
  updateProject: (request: UpdateProjectRequest) => Promise<Project>;
  deleteProject: (id: string) => Promise<void>;
  reorderProjects: (orderedIds: string[]) => Promise<void>;
  syncPull: () => Promise<void>;
  syncPush: () => Promise<void>;
  /** A change made outside the window (through the remote API): listed, and sent like one made here. */
  changedElsewhere: () => Promise<void>;
  launchProject: (projectId: string, useDevOverrides?: boolean, profiler?: ProfilerSpec | null) => Promise<LaunchResult>;
  prepareProject: (projectId: string) => Promise<void>;
  reset: () => void;
};

// A list read or pulled again keeps the records that did not change.
const listed = (projects: Project[]) => (state: ProjectsState) => ({ projects: keepUnchanged(state.projects, projects) });

// The list read at start beside the stored credentials (`primeProjects`), until a fetch takes it
// over or a pull, a push or a reset makes it stale.
let primed: Promise<Project[]> | null = null;

function takePrimed(): Promise<Project[]> | null {
  const read = primed;
  primed = null;
  return read;
}

/**
 * Reads the personal list ahead of the shell, beside the read of the stored credentials: the
 * shell opens with it, before the service has answered anything, and the Projects tab's first
 * fetch takes this read over instead of asking again. Signed out, the reset drops it.
 */
export function primeProjects(read: Promise<Project[]> = commands.getProjects()): Promise<Project[]> {
  primed = read;
  // A failure is the taking fetch's to report; untaken, the tab's next fetch asks again.
  read.then(
    (projects) => {
      if (primed === read) useProjectsStore.setState(listed(projects));
    },
    () => undefined,
  );
  return read;
}

export const useProjectsStore = create<ProjectsState>((set, get) => ({
  projects: [],
  activeLaunch: null,
  activePreparation: null,
  loading: {},
  error: null,
  pushError: null,
  fetchProjects: async () => {
    await runAction(set, async () => set(listed(await (takePrimed() ?? commands.getProjects()))), {
      loading: { key: "fetchProjects" },
      errorLabel: "Failed to load projects",
    });
  },
  createProject: async (request) => {
    const project = (await runAction(
      set,
      async () => {
        const created = await commands.createProject(request);
        set((state) => ({ projects: [...state.projects, created] }));
        return created;
      },
      { loading: { key: "fetchProjects" }, rethrow: true },
    )) as Project;
    void get().syncPush();
    return project;
  },
  updateProject: async (request) => {
    const project = (await runAction(
      set,
      async () => {
        const updated = await commands.updateProject(request);
        set((state) => ({ projects: state.projects.map((p) => (p.id === updated.id ? updated : p)) }));
        return updated;
      },
      { loading: { key: "fetchProjects" }, rethrow: true },
    )) as Project;
    void get().syncPush();
    return project;
  },
  deleteProject: async (id) => {
    await runAction(
      set,
      async () => {
        await commands.deleteProject(id);
        set((state) => ({ projects: state.projects.filter((p) => p.id !== id) }));
      },
      { loading: { key: "fetchProjects" }, rethrow: true },
    );
  },
  reorderProjects: async (orderedIds) => {
    const previous = get().projects;
    const position = new Map(orderedIds.map((id, index) => [id, index]));
    set({
      projects: previous.map((p) => (position.has(p.id) ? { ...p, sortOrder: position.get(p.id) } : p)),
    });
    await runAction(
      set,
      async () => {
        try {
          await commands.reorderProjects(orderedIds);
        } catch (error) {
          set({ projects: previous });
          throw error;
        }
      },
      { errorLabel: "Failed to reorder projects" },
    );
  },
  syncPull: async () => {
    primed = null;
    const pulled = await runAction(
      set,
      async () => {
        set(listed(await commands.syncPullProjects()));
        return true;
      },
      { loading: { key: "syncPull" }, errorLabel: "Failed to pull projects from your account" },
    );
    if (pulled) noteServiceAnswered();
  },
  syncPush: async () => {
    primed = null;
    const pushed = await runAction(
      set,
      async () => {
        set(listed(await commands.syncPushProjects()));
        return true;
      },
      {
        loading: { key: "syncPush" },
        errorKey: "pushError",
        errorLabel: "Failed to push project changes to your account",
      },
    );
    // What could not go out is tried again by itself, later each time while the service stays
    // away; at once when another call finds it back (below). A change asked to go out while this
    // push ran may have missed it: it goes now.
    const again = pushAgain;
    pushAgain = false;
    if (pushed) pushRetry.succeeded();
    else if (hasWaiting(get().projects)) pushRetry.failed();
    if (pushed && again) pushWaiting();
  },
  changedElsewhere: async () => {
    await get().fetchProjects();
    pushWaiting();
  },
  launchProject: async (projectId, useDevOverrides = false, profiler = null) => {
    const mode: LaunchMode = profiler ? "profile" : useDevOverrides ? "dev" : "launch";
    set({
      error: null,
      activeLaunch: useDevOverrides
        ? { projectId, mode, phase: "building", message: "Building packages..." }
        : { projectId, mode, phase: "preparing", message: "Preparing..." },
    });
    let buildWatch: UnlistenFn | null = null;
    try {
      // A dev launch shows its build in the logs window as soon as one starts. Inside the try,
      // so that a subscription that fails still ends the launch and clears its progress.
      if (useDevOverrides)
        buildWatch = await events.devBuildStart.listen(() => {
          commands.logsOpen().catch(() => undefined);
        });
      const result = await withEventListener(
        () =>
          events.launchProgressEvent.listen((event) => {
            const { projectId: id, phase, message } = event.payload;
            set({ activeLaunch: { projectId: id, mode, phase, message } });
          }),
        () => commands.launchProject(projectId, useDevOverrides, profiler),
      );
      rememberLaunchLog(projectId, result.logPath);
      const now = new Date().toISOString();
      set((state) => ({ projects: state.projects.map((p) => (p.id === projectId ? { ...p, lastUsed: now } : p)) }));
      return result;
    } catch (error) {
      const message = errorMessage(error, "Failed to launch Houdini");
      set({ error: message });
      throw new Error(message, { cause: error });
    } finally {
      buildWatch?.();
      set({ activeLaunch: null });
    }
  },
  prepareProject: async (projectId) => {
    set({ error: null, activePreparation: { projectId, phase: "checking", message: "Checking..." } });
    try {
      await withEventListener(
        () =>
          events.preparationProgressEvent.listen((event) =>
            set({
              activePreparation: {
                projectId: event.payload.projectId,
                phase: event.payload.phase,
                message: event.payload.message,
                progress: orAbsent(event.payload.progress),
                bytesDownloaded: orAbsent(event.payload.bytesDownloaded),
                totalBytes: orAbsent(event.payload.totalBytes),
              },
            }),
          ),
        () => commands.prepareProject(projectId),
      );
    } catch (error) {
      set({ error: errorMessage(error, "Failed to prepare project") });
      throw error;
    } finally {
      set({ activePreparation: null });
    }
  },
  reset: () => {
    primed = null;
    pushAgain = false;
    pushRetry.succeeded();
    set({ projects: [], activeLaunch: null, activePreparation: null, error: null, pushError: null });
  },
}));

// Set when a push is asked for while one runs: that one's end pushes again.
let pushAgain = false;

// Pushes the changes still waiting, unless a push is under way: its own end decides what next.
function pushWaiting(): void {
  const { projects, loading, syncPush } = useProjectsStore.getState();
  if (loading.syncPush) {
    pushAgain = true;
    return;
  }
  if (!hasWaiting(projects)) return;
  void syncPush();
}

const pushRetry = new RetryBackoff(pushWaiting, kPushRetryFirstMs, kPushRetryCapMs);
onServiceAnswered(pushWaiting);
