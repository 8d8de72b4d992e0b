// Packages a project can no longer install as written: from the registries' verification or
// from the cloud service's publish blockers; their sentences, the default fix of each, and the
// rows after the user's choices.
import type { PackageIssue, PackageIssueKind, PublishBlocker } from "../../../lib/bindings";
import { appErrorDetails, errorMessage } from "../../../lib/errors";
import { reportUiError } from "../../../stores/report";
import type { PackageRow } from "../editor/project-form";

export type UnavailablePackage =
  | {
      source: "registry";
      slug: string;
      pinnedVersion: string | null;
      latestVersion: string | null;
      kind: PackageIssueKind;
    }
  | { source: "server"; slug: string; pinnedVersion: null; latestVersion: null; reason: string };

export type IssueChoice = { kind: "upgrade"; version: string } | { kind: "remove" };

export function fromVerification(issue: PackageIssue): UnavailablePackage {
  return {
    source: "registry",
    slug: issue.slug,
    pinnedVersion: issue.pinnedVersion,
    latestVersion: issue.latestVersion,
    kind: issue.kind,
  };
}

function blockerSlug(blocker: PublishBlocker): string {
  if (blocker.slug) return blocker.slug;
  const at = blocker.path.lastIndexOf("@");
  return at > 0 ? blocker.path.slice(0, at) : blocker.path;
}

export function fromBlockers(blockers: PublishBlocker[]): UnavailablePackage[] {
  const seen = new Set<string>();
  const out: UnavailablePackage[] = [];
  for (const blocker of blockers) {
    const slug = blockerSlug(blocker);
    if (seen.has(slug)) continue;
    seen.add(slug);
    out.push({ source: "server", slug, pinnedVersion: null, latestVersion: null, reason: blocker.reason });
  }
  return out;
}

const kServerReasons: Record<string, string> = {
  NOT_FOUND: "no longer exists in the registry",
  NOT_PUBLISHED: "is not published (still draft)",
  ARCHIVED: "has been archived",
  PRIVATE_OUTSIDE_ORG: "is private and owned outside this organization",
};

function serverReasonText(reason: string): string {
  return kServerReasons[reason] ?? `is not installable (${reason})`;
}

export function issueText(issue: UnavailablePackage): string {
  if (issue.source === "server") return serverReasonText(issue.reason);
  switch (issue.kind) {
    case "packageUnavailable":
      return "is no longer available — it was archived, unpublished, or removed";
    case "versionUnavailable":
      return `is pinned to ${issue.pinnedVersion}, which is no longer in the registry`;
    case "versionYanked":
      return `is pinned to ${issue.pinnedVersion}, which its creator has yanked`;
    case "noUsableVersion":
      return "has no usable version left — every published version is yanked";
  }
}

export function defaultIssueChoice(issue: UnavailablePackage): IssueChoice {
  if (issue.source === "registry" && issue.latestVersion && issue.kind !== "packageUnavailable")
    return { kind: "upgrade", version: issue.latestVersion };
  return { kind: "remove" };
}

export function applyIssueChoices(rows: PackageRow[], choices: Record<string, IssueChoice>): PackageRow[] {
  const out: PackageRow[] = [];
  for (const row of rows) {
    const choice = choices[row.value];
    if (!choice) out.push(row);
    else if (choice.kind === "upgrade") out.push({ ...row, version: choice.version });
  }
  return out;
}

export function choiceCounts(choices: Record<string, IssueChoice>): { removed: number; updated: number } {
  const all = Object.values(choices);
  const removed = all.filter((c) => c.kind === "remove").length;
  return { removed, updated: all.length - removed };
}

export function issuesSummary(count: number): string {
  return count === 1
    ? "1 package in this project is no longer available as configured"
    : `${count} packages in this project are no longer available as configured`;
}

export function blockersSummary(blockers: PublishBlocker[]): string {
  if (blockers.length === 0) return "Server reported a publishability error with no blockers.";
  const shown = blockers
    .slice(0, 3)
    .map((b) => `${b.slug ?? b.path} ${serverReasonText(b.reason)}`)
    .join("; ");
  const more = blockers.length > 3 ? ` (+${blockers.length - 3} more)` : "";
  return `${shown}${more}.`;
}

/**
 * Reports a failure whose details list publish blockers under `title`, with the message (or,
 * when it is empty, the blockers' summary) as description; false for any other failure.
 */
export function reportNotPublishable(error: unknown, title: string): boolean {
  const details = appErrorDetails(error, "package_not_publishable");
  if (!details) return false;
  const message = errorMessage(error, "");
  reportUiError(title, error, { description: message || blockersSummary(details.blockers) });
  return true;
}

export function applyLabel(choices: Record<string, IssueChoice>): string {
  const { removed, updated } = choiceCounts(choices);
  if (removed === 0 && updated === 0) return "Apply";
  if (removed === 0) return `Update ${updated}`;
  return updated > 0 ? `Remove ${removed}, update ${updated}` : `Remove ${removed}`;
}
