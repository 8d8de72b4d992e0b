// The launch and preparation step counter, and the fixes offered for packages that can no
// longer be installed as written.
import { afterEach, describe, expect, it } from "vitest";
import { FakeBridge, uninstallBridge } from "./fake-bridge";
import { progressText } from "../../src/features/projects/launch/launch-progress";
import { useProjectsStore } from "../../src/stores/projects";
import { useToastStore } from "../../src/stores/toast";
import { launchProject } from "../../src/features/projects/launch/use-launch-actions";
import type { LaunchPhase, Project } from "../../src/lib/bindings";
import { editionLabels } from "../../src/features/projects/launch/LaunchButtons";
import {
  applyIssueChoices,
  applyLabel,
  blockersSummary,
  defaultIssueChoice,
  fromBlockers,
  issueText,
  type UnavailablePackage,
} from "../../src/features/projects/packages/package-issues";

describe("step counter", () => {
  it("shows a preparation before a launch, with the download's percentage", () => {
    expect(
      progressText("Forest", { phase: "downloading", message: "Downloading...", progress: 42.6 }, {
        phase: "launching",
        message: "Starting Houdini...",
      }),
    ).toBe("Forest: Downloading... (43%) (4/6)");
    expect(progressText(undefined, null, { phase: "resolving", message: "Installing 2 packages..." })).toBe(
      "Installing 2 packages... (4/5)",
    );
    expect(progressText("F", { phase: "verifying", message: "Verifying", progress: 50 }, null)).toBe(
      "F: Verifying (5/6)",
    );
    expect(progressText("F", null, null)).toBeNull();
  });

  afterEach(() => uninstallBridge());

  // The texts the status bar shows through one launch whose native side sends `phases`.
  async function countedLaunch(project: Partial<Project> | null, dev: boolean, phases: LaunchPhase[]) {
    const bridge = new FakeBridge();
    bridge.answer("launch_project", () => {
      for (const phase of phases) bridge.emit("launch-progress-event", { projectId: "p", phase, message: phase });
      return { success: true, processId: 1, error: null, logPath: null, reportPath: null };
    });
    bridge.install();
    useProjectsStore.setState({ projects: project ? [{ id: "p", packageIds: [], ...project } as Project] : [] });
    const texts: string[] = [];
    const stop = useProjectsStore.subscribe((state) => {
      const text = progressText(undefined, null, state.activeLaunch);
      if (text && texts.at(-1) !== text) texts.push(text);
    });
    await useProjectsStore.getState().launchProject("p", dev);
    stop();
    return texts;
  }

  it("counts each launch phase at its place in the fixed table, whatever arrives", async () => {
    // A team project syncs first and installs nothing; its steps keep their places out of five.
    expect(await countedLaunch(null, false, ["syncing", "preparing", "launching", "complete"])).toEqual([
      "Preparing... (3/5)",
      "syncing (1/5)",
      "preparing (3/5)",
      "launching (5/5)",
      "complete (5/5)",
    ]);
    // A dev launch waiting at the gate before its build.
    expect(await countedLaunch({ packageIds: ["a/b"] }, true, ["resolving", "building", "preparing", "resolving", "launching"])).toEqual([
      "Building packages... (2/5)",
      "resolving (4/5)",
      "building (2/5)",
      "preparing (3/5)",
      "resolving (4/5)",
      "launching (5/5)",
    ]);
  });

  it("labels unknown editions as automatic", () => {
    expect(editionLabels("indie")).toEqual({ label: "Houdini Indie", short: "Indie" });
    expect(editionLabels("studio")).toEqual({ label: "Automatic", short: "Auto" });
  });
});

describe("unavailable packages", () => {
  const yanked: UnavailablePackage = {
    source: "registry",
    slug: "acme/tool",
    pinnedVersion: "1.0.0",
    latestVersion: "1.1.0",
    kind: "versionYanked",
  };
  const gone: UnavailablePackage = { ...yanked, slug: "acme/gone", kind: "packageUnavailable", latestVersion: null };

  it("offers the newer version where there is one, else removal", () => {
    expect(defaultIssueChoice(yanked)).toEqual({ kind: "upgrade", version: "1.1.0" });
    expect(defaultIssueChoice({ ...gone, latestVersion: "2.0.0" })).toEqual({ kind: "remove" });
    expect(issueText(yanked)).toBe("is pinned to 1.0.0, which its creator has yanked");
    expect(issueText(gone)).toBe("is no longer available — it was archived, unpublished, or removed");
  });

  it("applies the choices to the rows and names them on the button", () => {
    const choices = {
      "acme/gone": { kind: "remove" as const },
      "acme/tool": { kind: "upgrade" as const, version: "1.1.0" },
      "acme/x": { kind: "upgrade" as const, version: "3" },
    };
    expect(
      applyIssueChoices(
        [
          { value: "acme/tool", version: "1.0.0" },
          { value: "acme/gone", version: "" },
          { value: "other/kept", version: "2" },
        ],
        choices,
      ),
    ).toEqual([
      { value: "acme/tool", version: "1.1.0" },
      { value: "other/kept", version: "2" },
    ]);
    expect(applyLabel(choices)).toBe("Remove 1, update 2");
    expect(applyLabel({ "acme/tool": { kind: "upgrade", version: "1" } })).toBe("Update 1");
    expect(applyLabel({})).toBe("Apply");
  });

  it("counts repeated blockers once and summarises the first three", () => {
    const blockers = ["a", "b", "c", "d", "e"].map((s) => ({ slug: `acme/${s}`, path: `acme/${s}@1`, reason: "ARCHIVED" }));
    expect(fromBlockers([blockers[0], { ...blockers[0], path: "acme/a@2" }])).toHaveLength(1);
    expect(blockersSummary(blockers)).toBe(
      "acme/a has been archived; acme/b has been archived; acme/c has been archived (+2 more).",
    );
    expect(blockersSummary([])).toBe("Server reported a publishability error with no blockers.");
  });
});

describe("a launch while the package registry cannot be reached", () => {
  afterEach(() => uninstallBridge());

  it("says that it used the installed versions, and a launch that needed none says launched", async () => {
    const bridge = new FakeBridge().answer("report_frontend_error", null).install();
    const launched = { success: true, processId: 40, error: null, logPath: "/logs/p.log", reportPath: null };
    bridge.answer("launch_project", { ...launched, keptInstalledPackages: ["brackenfold/brackenfold@3.1.0", "acme/tool@1.0.0"] });
    await launchProject("p", false);
    const toast = useToastStore.getState().current;
    expect(toast?.type).toBe("warning");
    expect(toast?.message).toBe("Houdini launched with the installed packages");
    expect(toast?.description).toBe(
      "The package registry was unavailable, so the versions installed on this computer were used: " +
        "brackenfold/brackenfold 3.1.0, acme/tool 1.0.0.",
    );
    expect(toast?.action?.label).toBe("View launch log");

    bridge.answer("launch_project", launched);
    await launchProject("p", false);
    expect(useToastStore.getState().current?.message).toBe("Houdini launched");
  });
});
