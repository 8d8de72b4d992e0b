// The rules of a release: version triples and the pre-check against published versions, the
// archive size text, the upload's file name, the size gate and the failure titles.
import type { CreatorVersion } from "../../lib/bindings";

export const LARGE_ARCHIVE_BYTES = 104857600;

export type VersionTriple = [number, number, number];

/** Two or three dot-separated numbers; the patch is 0 when there are two. */
export function parseVersionTriple(version: string): VersionTriple | null {
  const parts = version.split(".");
  if (parts.length < 2 || parts.length > 3) return null;
  if (!parts.every((p) => /^\d+$/.test(p))) return null;
  const [major, minor, patch = "0"] = parts;
  return [Number(major), Number(minor), Number(patch)];
}

/** Orders by major, minor, patch; 0 when either side does not parse. */
export function compareVersionTriples(a: string, b: string): number {
  const x = parseVersionTriple(a);
  const y = parseVersionTriple(b);
  if (!x || !y) return 0;
  for (let i = 0; i < 3; i++) if (x[i] !== y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

export type PrecheckResult =
  | { kind: "ok" }
  | { kind: "duplicate" }
  | { kind: "not-greater"; latest: string };

/** The manifest version against the published ones. */
export function precheckVersion(manifestVersion: string, versions: CreatorVersion[]): PrecheckResult {
  if (versions.length === 0) return { kind: "ok" };
  let latest = versions[0].versionNumber;
  for (const v of versions.slice(1))
    if (compareVersionTriples(v.versionNumber, latest) > 0) latest = v.versionNumber;
  if (versions.some((v) => v.versionNumber === manifestVersion)) return { kind: "duplicate" };
  if (compareVersionTriples(manifestVersion, latest) <= 0) return { kind: "not-greater", latest };
  return { kind: "ok" };
}

/** "0 B", else B, KB, MB or GB (base 1024) with one decimal. */
export function formatArchiveSize(bytes: number): string {
  if (bytes === 0) return "0 B";
  const units = ["B", "KB", "MB", "GB"];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(1)} ${units[unit]}`;
}

/** acme/tool at 2.0.1 gives acme-tool-2.0.1.zip. */
export function uploadFileName(packageName: string, version: string): string {
  return `${packageName.replace("/", "-")}-${version}.zip`;
}

/** Whether an archive of this size needs the user's confirmation first. */
export function needsSizeConfirmation(sizeBytes: number, confirmed: boolean): boolean {
  return sizeBytes > LARGE_ARCHIVE_BYTES && !confirmed;
}

export type ReleaseStep = "create" | "pack" | "upload" | "register";
export const RELEASE_STEPS: ReleaseStep[] = ["create", "pack", "upload", "register"];

/** The list's label of the step that creates the package on the service. */
export const CREATE_STEP_LABEL = "Create Brackenfold package";

/** What a release closed out of sight says when it ended short after changing the service. */
export function releaseStoppedText(name: string, stepLabel: string): string {
  return `Release of ${name} stopped after ${stepLabel}`;
}

/** The title of a failed step's alert (other than a size refusal). */
export function releaseErrorTitle(failedStep: ReleaseStep, message: string): string {
  if (failedStep === "register" && /already exists|previously deleted|must be greater/i.test(message))
    return "Version conflict";
  return `Failed during ${failedStep}`;
}

/** The upload progress in percent with one decimal, capped at 100. */
export function uploadPercent(sent: number, total: number): string {
  if (total <= 0) return "0.0";
  return Math.min(100, (sent / total) * 100).toFixed(1);
}

/** A version may still be deleted within 72 hours of its creation. */
export function canDeleteVersion(createdAt: string, now: number): boolean {
  const created = Date.parse(createdAt);
  if (Number.isNaN(created)) return false;
  return now - created <= 72 * 3600 * 1000;
}
