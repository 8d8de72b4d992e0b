// The launch and preparation step counter, and the fixes offered for packages that can no
// longer be installed as written.
import { describe, expect, it } from "vitest";
import { progressText } from "../../src/features/projects/launch/launch-progress";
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
