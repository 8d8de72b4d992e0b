// The main window's first reads, sent the moment its script starts: main.tsx imports this module
// first, so they go out before the UI library and the views are evaluated, and their answers come
// back meanwhile. Only the main window reads them; the start-up takes them over once.
import { commands, type Credentials, type Project } from "../lib/bindings";
import { currentWindowLabel, isNativeHost } from "../lib/native/host";
import { rootViewForLabel } from "./window-route";

export type EarlyReads = {
  credentials: Promise<Credentials | null>;
  projects: Promise<Project[]>;
  recoveryNotice: ReturnType<typeof commands.takeRecoveryNotice>;
};

function sendReads(): EarlyReads | null {
  if (!isNativeHost() || rootViewForLabel(currentWindowLabel()) !== "main") return null;
  const reads = {
    credentials: commands.getCredentials(),
    projects: commands.getProjects(),
    recoveryNotice: commands.takeRecoveryNotice(),
  };
  // Their failures are the start-up's to report once it takes them.
  for (const read of Object.values(reads)) read.catch(() => undefined);
  return reads;
}

let early = sendReads();

/** The reads sent at the script's start, once; null when there are none (or they were taken). */
export function takeEarlyReads(): EarlyReads | null {
  const reads = early;
  early = null;
  return reads;
}
