// The Houdini sessions the native registry follows, mirrored for the Sessions tab: listed again
// on every "session-changed-event", never polled.
import { create } from "zustand";
import { commands, events, type BridgeExec, type SessionView, type UnlistenFn } from "../lib/bindings";
import { isAppError } from "../lib/errors";
import { reportUiError, openLogsAction } from "./report";
import { abnormalEnd, endDescription, endHeadline, isEnded, type SessionEndKind } from "./session-ends";
import { showToast, type ToastAction } from "./toast";
import { runAction } from "./actions";
import { launchLogFor, rememberLaunchLog } from "./launch-logs";

/**
 * How long a bridge call that lost its connection waits to hear whether its Houdini ended: a
 * crash the code itself caused breaks the call a moment before (or after) the end is recorded.
 */
export const kBridgeEndWaitMs = 2000;

/** A session that ended badly, kept after the registry drops it until the user dismisses it. */
export type EndedSession = { session: SessionView; kind: SessionEndKind };

type SessionsState = {
  sessions: SessionView[];
  isLoading: boolean;
  error: string | null;
  ended: EndedSession[];
  refresh: (options?: { background?: boolean }) => Promise<void>;
  kill: (sessionId: string) => Promise<void>;
  restart: (sessionId: string) => Promise<void>;
  focus: (sessionId: string) => Promise<void>;
  setName: (sessionId: string, name: string | null) => Promise<void>;
  recover: () => Promise<void>;
  bridgeExec: (sessionId: string, code: string) => Promise<BridgeExec | undefined>;
  subscribe: () => Promise<UnlistenFn>;
  dismissEnded: (sessionId: string) => void;
  dismissAllEnded: () => void;
};

/**
 * "View launch log" for a session this run launched: its project's launch log, looked up when
 * pressed since a Houdini that dies at once may end before its launch has answered. Anything
 * else offers the application log.
 */
export function launchLogAction(session: SessionView): ToastAction {
  const projectId = session.projectId;
  if (session.source !== "spawned" || !projectId) return openLogsAction;
  return {
    label: "View launch log",
    onClick: () => {
      const logPath = launchLogFor(projectId);
      if (!logPath) return openLogsAction.onClick();
      commands.openPath(logPath).catch((error) => reportUiError("Failed to open log", error));
    },
  };
}

/**
 * Whether the Houdini that a launch of `projectId` started at `since` (ms) has already been told
 * about as ending badly: the process the launch answered with, or, without one, a session of the
 * project started since.
 */
export function launchAlreadyEndedBadly(projectId: string, processId: number | null, since: number): boolean {
  return useSessionsStore.getState().ended.some(({ session }) => {
    if (session.projectId !== projectId) return false;
    if (processId != null) return session.pid === processId;
    return Date.parse(session.startedAt) >= since;
  });
}

/** The candidate `recover` takes: the first autosave or backup, else the first of any kind. */
export function pickRecoveryCandidate<T extends { kind: string }>(entries: T[]): T | undefined {
  return entries.find((e) => e.kind === "autosave" || e.kind === "backup") ?? entries[0];
}

export const useSessionsStore = create<SessionsState>((set, get, store) => {
  // Ends already told about, so that a re-list does not tell them again.
  const noticed = new Set<string>();
  const takeList = (sessions: SessionView[]) => {
    const fresh: EndedSession[] = [];
    for (const session of sessions) {
      const kind = abnormalEnd(session);
      if (!kind || noticed.has(session.sessionId)) continue;
      noticed.add(session.sessionId);
      fresh.push({ session, kind });
    }
    set((state) => ({
      sessions,
      // The kept copy follows the record while the registry still lists it.
      ended: [
        ...state.ended.map((e) => ({ ...e, session: sessions.find((s) => s.sessionId === e.session.sessionId) ?? e.session })),
        ...fresh,
      ],
    }));
    const last = fresh.at(-1);
    if (last) {
      showToast("error", endHeadline(last.kind), {
        description: endDescription(last.session),
        action: launchLogAction(last.session),
      });
    }
  };
  const backgroundRefresh = async (label: string) => {
    try {
      takeList(await commands.sessionsList());
    } catch (error) {
      reportUiError(label, error, { toast: false });
    }
  };
  // Whether the session has ended, or ends within kBridgeEndWaitMs. A session the list does not
  // know cannot be followed, so it is not waited for.
  const endsSoon = async (sessionId: string): Promise<boolean> => {
    await backgroundRefresh("Session list refresh failed");
    if (!get().sessions.some((s) => s.sessionId === sessionId)) return false;
    const ended = (sessions: SessionView[]) => {
      const session = sessions.find((s) => s.sessionId === sessionId);
      return !session || isEnded(session.state);
    };
    if (ended(get().sessions)) return true;
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        stop();
        resolve(false);
      }, kBridgeEndWaitMs);
      const stop = store.subscribe((state) => {
        if (!ended(state.sessions)) return;
        clearTimeout(timer);
        stop();
        resolve(true);
      });
    });
  };
  return {
    sessions: [],
    isLoading: false,
    error: null,
    ended: [],
    refresh: async (options = {}) => {
      if (options.background) {
        await backgroundRefresh("Session list refresh failed");
        return;
      }
      await runAction(
        set,
        async () => takeList(await commands.sessionsList()),
        { loading: "isLoading" },
      );
    },
    kill: async (sessionId) => {
      // A forced stop ends the process as a crash would: the user asked for it, so it is no news.
      noticed.add(sessionId);
      try {
        await commands.sessionsKill(sessionId);
        await get().refresh({ background: true });
      } catch (error) {
        reportUiError("Could not stop the Houdini session", error);
      }
    },
    restart: async (sessionId) => {
      noticed.add(sessionId);
      try {
        const projectId = get().sessions.find((s) => s.sessionId === sessionId)?.projectId;
        const result = await commands.sessionsRestart(sessionId, null);
        if (projectId) rememberLaunchLog(projectId, result.logPath);
        await get().refresh({ background: true });
      } catch (error) {
        reportUiError("Could not restart the Houdini session", error);
      }
    },
    focus: async (sessionId) => {
      try {
        await commands.sessionsFocus(sessionId);
      } catch (error) {
        reportUiError("Could not focus the Houdini window", error);
      }
    },
    setName: async (sessionId, name) => {
      try {
        await commands.sessionsSetName(sessionId, name);
        await get().refresh({ background: true });
      } catch (error) {
        reportUiError("Could not rename the session", error);
      }
    },
    recover: async () => {
      try {
        const entries = await commands.sessionsListAutosaves();
        const candidate = pickRecoveryCandidate(entries);
        if (!candidate) {
          showToast("info", "No autosave found", {
            description: "Houdini left no recoverable autosave or backup.",
          });
          return;
        }
        const path = await commands.sessionsRecover(candidate.path);
        showToast("success", "Autosave recovered to a new file", { description: path });
      } catch (error) {
        reportUiError("Recovery failed", error);
      }
    },
    bridgeExec: async (sessionId, code) => {
      try {
        return await commands.sessionsExecPython(sessionId, code);
      } catch (error) {
        // When the Houdini ended under the call, its end is the news, told by its own notice;
        // the broken call is only logged.
        const ended = isAppError(error) && error.code === "network_error" && (await endsSoon(sessionId));
        reportUiError("Houdini bridge call failed", error, ended ? { toast: false } : {});
        return undefined;
      }
    },
    subscribe: () =>
      events.sessionChangedEvent.listen(() => {
        void backgroundRefresh("Session refresh on event failed");
      }),
    dismissEnded: (sessionId) => set((state) => ({ ended: state.ended.filter((e) => e.session.sessionId !== sessionId) })),
    dismissAllEnded: () => set({ ended: [] }),
  };
});
