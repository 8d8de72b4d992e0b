// The Sessions tab's rules: titles, ages, console output, the recovery pick, and the store's
// event-driven refresh and failure reports.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { FakeBridge, uninstallBridge } from "./fake-bridge";
import {
  customNameFromInput,
  formatBridgeOutput,
  formatSessionAge,
  sessionInfoText,
} from "../../src/features/sessions/session-format";
import { sceneNameFromHip, sessionTitles } from "../../src/stores/session-titles";
import { pickRecoveryCandidate, useSessionsStore } from "../../src/stores/sessions";
import { useProjectsStore } from "../../src/stores/projects";
import { abnormalEnd, endDescription } from "../../src/stores/session-ends";
import { deleteConfirmText, runningSessionsOf } from "../../src/features/projects/delete-project";
import { launchProject } from "../../src/features/projects/launch/use-launch-actions";
import { useToastStore } from "../../src/stores/toast";
import type { SessionView } from "../../src/lib/bindings";

const session = (over: Partial<SessionView> = {}): SessionView => ({
  sessionId: "s1",
  launchNonce: "n",
  pid: 10,
  port: 9000,
  state: "running",
  projectId: "p",
  hipFile: null,
  activity: null,
  lastHeartbeat: null,
  source: "spawned",
  startedAt: "2025-01-01T00:00:00+00:00",
  exit: null,
  useDevOverrides: false,
  projectName: "Forest",
  bridgeAccess: true,
  ...over,
});

describe("session texts", () => {
  test("scene names drop untitled scenes and the scene extension", () => {
    expect(sceneNameFromHip("/shots/shot_010.hipnc")).toBe("shot_010");
    expect(sceneNameFromHip("C:\\shots\\Shot.HIPLC")).toBe("Shot");
    expect(sceneNameFromHip("/tmp/untitled.hip")).toBeNull();
    expect(sceneNameFromHip("/tmp/Untitled.hip.bak")).toBeNull();
    expect(sceneNameFromHip("  ")).toBeNull();
    expect(sceneNameFromHip(null)).toBeNull();
  });

  test("titles, and which typed names clear the custom name", () => {
    const titles = sessionTitles(session({ hipFile: "/a/shot_010.hipnc" }));
    expect(titles.defaultTitle).toBe("Forest (shot_010)");
    expect(sessionTitles(session({ projectName: null })).shown).toBe("Unknown project");
    expect(sessionTitles(session({ customName: "Hero" })).shown).toBe("Hero");
    for (const typed of ["", "   ", "Forest (shot_010)", " Forest "]) expect(customNameFromInput(typed, titles)).toBeNull();
    expect(customNameFromInput("  pass 2 ", titles)).toBe("pass 2");
  });

  test("ages", () => {
    const now = Date.parse("2025-01-02T00:00:00Z");
    expect(formatSessionAge(null, now)).toBe("—");
    expect(formatSessionAge("nonsense", now)).toBe("—");
    expect(formatSessionAge("2025-01-01T23:59:30+00:00", now)).toBe("30s ago");
    expect(formatSessionAge("2025-01-01T23:58:00+00:00", now)).toBe("2m ago");
    expect(formatSessionAge("2025-01-01T21:00:00+00:00", now)).toBe("3h ago");
    expect(formatSessionAge("2024-12-29T00:00:00+00:00", now)).toBe("4d ago");
    expect(formatSessionAge("2025-01-03T00:00:00+00:00", now)).toBe("0s ago");
  });

  test("console output", () => {
    expect(formatBridgeOutput({ stdout: "2\n", stderr: "" })).toBe("2");
    expect(formatBridgeOutput({ stdout: "", stderr: "", result: null })).toBe("(no output)");
    expect(formatBridgeOutput({ stdout: "a\n", stderr: "w\n", result: { x: [1, 2] } })).toBe('a\nw\n{"x":[1,2]}');
    expect(formatBridgeOutput({ stdout: "", stderr: "", result: "text" })).toBe("text");
    expect(formatBridgeOutput({ stdout: "", stderr: "", error: "E", traceback: "TB\n" })).toBe("TB");
    expect(formatBridgeOutput({ stdout: "", stderr: "", error: "E" })).toBe("E");
  });

  test("copied vitals", () => {
    expect(sessionInfoText({ pid: 1, port: 2 })).toBe("pid 1  port 2");
    expect(sessionInfoText({ pid: null, port: 2 })).toBe("port 2");
  });

  test("the recovery pick prefers autosaves and backups", () => {
    expect(pickRecoveryCandidate([{ kind: "crash" }, { kind: "backup" }])?.kind).toBe("backup");
    expect(pickRecoveryCandidate([{ kind: "crash", n: 1 }, { kind: "crash", n: 2 }])).toEqual({ kind: "crash", n: 1 });
    expect(pickRecoveryCandidate([])).toBeUndefined();
  });
});

describe("useSessionsStore", () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    bridge = new FakeBridge().answer("report_frontend_error", null).install();
    useSessionsStore.setState({ sessions: [], isLoading: false, error: null, ended: [] });
    useToastStore.setState({ current: null });
  });
  afterEach(() => uninstallBridge());

  test("every session-changed-event lists the sessions again", async () => {
    let listed = [session()];
    bridge.answer("sessions_list", () => listed);
    const stop = await useSessionsStore.getState().subscribe();
    bridge.emit("session-changed-event", null);
    await vi.waitFor(() => expect(useSessionsStore.getState().sessions).toHaveLength(1));
    listed = [];
    bridge.emit("session-changed-event", null);
    await vi.waitFor(() => expect(useSessionsStore.getState().sessions).toHaveLength(0));
    await stop();
    expect(bridge.listenerCount("session-changed-event")).toBe(0);
  });

  test("a failed foreground refresh keeps the list and only logs", async () => {
    useSessionsStore.setState({ sessions: [session()] });
    bridge.reject("sessions_list", { code: "internal_error", message: "down" });
    await useSessionsStore.getState().refresh();
    expect(useSessionsStore.getState().sessions).toHaveLength(1);
    expect(useSessionsStore.getState().error).toBe("down");
    expect(useToastStore.getState().current).toBeNull();
  });

  test("actions report their failures with their titles", async () => {
    bridge.reject("sessions_exec_python", { code: "network_error", message: "Could not reach" });
    expect(await useSessionsStore.getState().bridgeExec("s1", "print(1)")).toBeUndefined();
    expect(useToastStore.getState().current?.message).toBe("Houdini bridge call failed");
    expect(useToastStore.getState().current?.description).toBe("Could not reach");

    bridge.answer("sessions_list_autosaves", []);
    await useSessionsStore.getState().recover();
    expect(useToastStore.getState().current?.message).toBe("No autosave found");

    bridge
      .answer("sessions_list_autosaves", [{ path: "/t/a_bak.hip", modified: "", sizeBytes: 1, kind: "backup" }])
      .answer("sessions_recover", (args: Record<string, unknown>) => `${String(args.path)}-recovered`);
    await useSessionsStore.getState().recover();
    expect(useToastStore.getState().current?.message).toBe("Autosave recovered to a new file");
    expect(useToastStore.getState().current?.description).toBe("/t/a_bak.hip-recovered");

    bridge.answer("sessions_set_name", null).answer("sessions_list", []);
    await useSessionsStore.getState().setName("s1", null);
    expect(bridge.called("sessions_set_name")[0].args).toEqual({ sessionId: "s1", name: null });
    bridge.answer("sessions_restart", { success: true, processId: 1, error: null, logPath: null, reportPath: null });
    await useSessionsStore.getState().restart("s1");
    expect(bridge.called("sessions_restart")[0].args).toEqual({ sessionId: "s1", useDevOverrides: null });
  });

  test("an abnormal end is told once and kept until dismissed, with the launch log one press away", async () => {
    bridge.answer("launch_project", { success: true, processId: 10, error: null, logPath: "/logs/houdini-p.log", reportPath: null });
    bridge.answer("open_path", null);
    await useProjectsStore.getState().launchProject("p");
    const crashed = session({ sessionId: "c1", state: "crashed", exit: { code: 139, kind: "crash", at: "2025-01-01T00:01:00+00:00" } });
    let listed = [crashed];
    bridge.answer("sessions_list", () => listed);
    const stop = await useSessionsStore.getState().subscribe();
    bridge.emit("session-changed-event", null);
    await vi.waitFor(() => expect(useSessionsStore.getState().ended).toHaveLength(1));
    const toast = useToastStore.getState().current;
    expect(toast?.type).toBe("error");
    expect(toast?.message).toBe("Houdini crashed");
    expect(toast?.description).toBe("Houdini for Forest ended with exit code 139.");
    expect(toast?.action?.label).toBe("View launch log");
    toast?.action?.onClick();
    expect(bridge.called("open_path")[0].args).toEqual({ path: "/logs/houdini-p.log" });

    // The reaper drops the record; the notice stays, and a second listing tells nothing new.
    useToastStore.setState({ current: null });
    listed = [];
    bridge.emit("session-changed-event", null);
    await vi.waitFor(() => expect(useSessionsStore.getState().sessions).toHaveLength(0));
    expect(useSessionsStore.getState().ended[0].session.sessionId).toBe("c1");
    expect(useToastStore.getState().current).toBeNull();
    useSessionsStore.getState().dismissEnded("c1");
    expect(useSessionsStore.getState().ended).toHaveLength(0);
    await stop();
  });

  test("a Houdini that ends at once keeps its crash notice, whichever answer arrives first", async () => {
    const crashed = session({ sessionId: "q1", pid: 31, state: "crashed", exit: { code: 3, kind: "crash", at: "2025-01-01T00:00:01+00:00" } });
    const stop = await useSessionsStore.getState().subscribe();
    for (const crashFirst of [true, false]) {
      useSessionsStore.setState({ ended: [] });
      useToastStore.setState({ current: null });
      const seen = session({ ...crashed, sessionId: crashFirst ? "q1" : "q2" });
      bridge.answer("sessions_list", [seen]);
      bridge.answer("launch_project", async () => {
        if (crashFirst) {
          bridge.emit("session-changed-event", null);
          await vi.waitFor(() => expect(useSessionsStore.getState().ended).toHaveLength(1));
        }
        return { success: true, processId: 31, error: null, logPath: "/logs/p.log", reportPath: null };
      });
      await launchProject("p", false);
      if (!crashFirst) {
        bridge.emit("session-changed-event", null);
        await vi.waitFor(() => expect(useSessionsStore.getState().ended).toHaveLength(1));
      }
      expect(useToastStore.getState().current?.message).toBe("Houdini crashed");
      expect(useToastStore.getState().current?.description).toBe("Houdini for Forest ended with exit code 3.");
    }
    await stop();
  });

  test.each([
    ["the crash", "k1", true],
    ["the broken call", "k2", false],
  ])("a Houdini that crashes under a Python call is told as the crash when %s is heard first", async (_, id, crashFirst) => {
    const broken = { code: "network_error", message: "Could not reach the in-Houdini bridge on 127.0.0.1:9000: Empty reply from server" };
    const crashed = session({ sessionId: id, state: "crashed", exit: { code: -11, kind: "crash", at: "2025-01-01T00:01:00+00:00" } });
    let listed = [session({ sessionId: id })];
    bridge.answer("sessions_list", () => listed);
    const crash = () => {
      listed = [crashed];
      bridge.emit("session-changed-event", null);
    };
    const stop = await useSessionsStore.getState().subscribe();
    await useSessionsStore.getState().refresh({ background: true });
    bridge.answer("sessions_exec_python", async () => {
      if (crashFirst) {
        crash();
        await vi.waitFor(() => expect(useSessionsStore.getState().ended).toHaveLength(1));
      } else {
        // Its end is recorded a moment after the call broke.
        setTimeout(crash, 50);
      }
      throw broken;
    });
    expect(await useSessionsStore.getState().bridgeExec(id, "import os; os.kill(os.getppid(), 11)")).toBeUndefined();
    expect(useToastStore.getState().current?.message).toBe("Houdini crashed");
    expect(useToastStore.getState().current?.description).toBe("Houdini for Forest ended by signal 11 (SIGSEGV).");
    useSessionsStore.getState().dismissAllEnded();
    await stop();
  });

  test("a launch that left packages out warns instead of announcing success", async () => {
    bridge.answer("launch_project", () => {
      bridge.emit("project-packages-missing-event", { projectId: "p", name: "Forest", packageCount: 1 });
      return { success: true, processId: 40, error: null, logPath: "/logs/p.log", reportPath: null };
    });
    await launchProject("p", false);
    const toast = useToastStore.getState().current;
    expect(toast?.type).toBe("warning");
    expect(toast?.message).toBe('"Forest" launched without its packages');
    expect(toast?.action?.label).toBe("View launch log");
    // Another project's warning does not touch this launch's outcome.
    bridge.answer("launch_project", () => {
      bridge.emit("project-packages-missing-event", { projectId: "other", name: "Other", packageCount: 2 });
      return { success: true, processId: 41, error: null, logPath: null, reportPath: null };
    });
    await launchProject("p", false);
    expect(useToastStore.getState().current?.message).toBe("Houdini launched");
  });

  test("an end by a signal names the signal; other codes read as exit codes", () => {
    const ended = (code: number | null) =>
      endDescription(session({ state: "crashed", exit: { code, kind: "crash", at: "2025-01-01T00:01:00+00:00" } }));
    expect(ended(-11)).toBe("Houdini for Forest ended by signal 11 (SIGSEGV).");
    expect(ended(-6)).toBe("Houdini for Forest ended by signal 6 (SIGABRT).");
    expect(ended(-40)).toBe("Houdini for Forest ended by signal 40.");
    expect(ended(3)).toBe("Houdini for Forest ended with exit code 3.");
    // A Windows crash status stays a number.
    expect(ended(-1073741819)).toBe("Houdini for Forest ended with exit code -1073741819.");
    expect(ended(null)).toBe("Houdini for Forest ended without an exit code.");
  });

  test("a session the user stopped or restarted is not told as a crash", async () => {
    bridge.answer("sessions_kill", null).answer("sessions_restart", { success: true, processId: 2, error: null, logPath: null, reportPath: null });
    bridge.answer("sessions_list", [session({ sessionId: "a" }), session({ sessionId: "b" })]);
    await useSessionsStore.getState().kill("a");
    await useSessionsStore.getState().restart("b");
    const killed = { state: "crashed" as const, exit: { code: 9, kind: "crash", at: "2025-01-01T00:01:00+00:00" } };
    bridge.answer("sessions_list", [session({ sessionId: "a", ...killed }), session({ sessionId: "b", ...killed })]);
    await useSessionsStore.getState().refresh({ background: true });
    expect(useSessionsStore.getState().ended).toHaveLength(0);
    expect(useToastStore.getState().current).toBeNull();
  });

  test("a project's delete confirmation names the Houdini still running for it", () => {
    const sessions = [
      session({ sessionId: "a", projectId: "p" }),
      session({ sessionId: "b", projectId: "p", state: "unresponsive" }),
      session({ sessionId: "c", projectId: "p", state: "crashed" }),
      session({ sessionId: "d", projectId: "other" }),
    ];
    expect(runningSessionsOf("p", sessions)).toBe(2);
    expect(runningSessionsOf("none", sessions)).toBe(0);
    const base = "Are you sure you want to delete “Forest”? This action cannot be undone.";
    expect(deleteConfirmText("Forest", 0)).toBe(base);
    expect(deleteConfirmText("Forest", 1)).toBe(
      `${base} Houdini is still running for this project: it stays open, and the Sessions tab keeps the project's name.`,
    );
    expect(deleteConfirmText("Forest", 2)).toContain("2 Houdini sessions are still running for this project: they stay open");
  });

  test("which ends count as abnormal", () => {
    const at = (seconds: number) => new Date(Date.parse("2025-01-01T00:00:00Z") + seconds * 1000).toISOString();
    const cases: Array<[Partial<SessionView>, string | null]> = [
      [{ state: "crashed", exit: { code: null, kind: "unknown", at: at(600) } }, "crashed"],
      [{ state: "exited", exit: { code: 0, kind: "clean", at: at(2) } }, "quick_exit"],
      [{ state: "exited", exit: { code: 0, kind: "clean", at: at(600) } }, null],
      [{ state: "exited", source: "adopted", exit: { code: null, kind: "unknown", at: at(2) } }, null],
      // Stopped by the user (from anywhere, the remote API too) right after its start.
      [{ state: "exited", exit: { code: -9, kind: "killed", at: at(2) } }, null],
      [{ state: "running" }, null],
    ];
    for (const [over, expected] of cases) expect(abnormalEnd(session(over))).toBe(expected);
  });
});
