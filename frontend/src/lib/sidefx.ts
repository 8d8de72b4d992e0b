// Small helpers around the SideFX account link and this host: the link's page, what a failure
// says of the link, the host's SideFX platform, and byte counts as people read them.
import { commands } from "./bindings";
import { websitePage } from "./site";

/** The web dashboard page where the SideFX account is linked. */
export const sidefxAccountPage: string =
  (import.meta.env.VITE_BF_SIDEFX_ACCOUNT_URL as string | undefined) ?? websitePage("/dashboard/account");

type Details = { kind?: unknown; reauth?: unknown };

function detailsOf(error: unknown): Details | null {
  if (typeof error !== "object" || error === null) return null;
  const details = (error as { details?: unknown }).details;
  return typeof details === "object" && details !== null ? (details as Details) : null;
}

/** True when the failure says the SideFX account is not linked. */
export function isSidefxNotLinked(error: unknown): boolean {
  return detailsOf(error)?.kind === "sidefx_not_linked";
}

/** The `reauth` flag of a not-linked failure. */
export function sidefxReauth(error: unknown): boolean {
  return detailsOf(error)?.reauth === true;
}

let win64Host: Promise<boolean> | null = null;

/** Whether this host's SideFX platform is "win64", asked once per page. */
export function isWin64Host(): Promise<boolean> {
  win64Host ??= commands
    .sidefxGetPlatformId()
    .then((id) => id === "win64")
    .catch(() => false);
  return win64Host;
}

/** "0 B", else one decimal and B, KB, MB or GB by powers of 1024. */
export function formatBytes(n: number): string {
  if (n === 0) return "0 B";
  const units = ["B", "KB", "MB", "GB"];
  const i = Math.min(units.length - 1, Math.floor(Math.log(n) / Math.log(1024)));
  return `${(n / 1024 ** i).toFixed(1)} ${units[i]}`;
}
