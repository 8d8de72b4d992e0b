// The Houdini sessions the native registry follows, mirrored for the Sessions tab: listed again
// on every "session-changed-event", never polled.
import { create } from "zustand";
import { commands, events, type BridgeExec, type SessionView, type UnlistenFn } from "../lib/bindings";
import { reportUiError } from "../lib/report";
import { showToast } from "./toast";
import { runAction } from "./actions";

type SessionsState = {
  sessions: SessionView[];
  isLoading: boolean;
  error: string | null;
  refresh: (options?: { background?: boolean }) => Promise<void>;
  kill: (sessionId: string) => Promise<void>;
  restart: (sessionId: string) => Promise<void>;
  focus: (sessionId: string) => Promise<void>;
  setName: (sessionId: string, name: string | null) => Promise<void>;
  recover: () => Promise<void>;
  bridgeExec: (sessionId: string, code: string) => Promise<BridgeExec | undefined>;
  subscribe: () => Promise<UnlistenFn>;
};

/** The candidate `recover` takes: the first autosave or backup, else the first of any kind. */
export function pickRecoveryCandidate<T extends { kind: string }>(entries: T[]): T | undefined {
  return entries.find((e) => e.kind === "autosave" || e.kind === "backup") ?? entries[0];
}

export const useSessionsStore = create<SessionsState>((set, get) => {
  const backgroundRefresh = async (label: string) => {
    try {
      const sessions = await commands.sessionsList();
      set({ sessions });
    } catch (error) {
      reportUiError(label, error, { toast: false });
    }
  };
  return {
    sessions: [],
    isLoading: false,
    error: null,
    refresh: async (options = {}) => {
      if (options.background) {
        await backgroundRefresh("Session list refresh failed");
        return;
      }
      await runAction(
        set,
        async () => {
          const sessions = await commands.sessionsList();
          set({ sessions });
        },
        { loading: "isLoading" },
      );
    },
    kill: async (sessionId) => {
      try {
        await commands.sessionsKill(sessionId);
        await get().refresh({ background: true });
      } catch (error) {
        reportUiError("Could not stop the Houdini session", error);
      }
    },
    restart: async (sessionId) => {
      try {
        await commands.sessionsRestart(sessionId, null);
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
        reportUiError("Houdini bridge call failed", error);
        return undefined;
      }
    },
    subscribe: () =>
      events.sessionChangedEvent.listen(() => {
        void backgroundRefresh("Session refresh on event failed");
      }),
  };
});
