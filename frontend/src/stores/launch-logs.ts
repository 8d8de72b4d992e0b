// Where each project's latest launch wrote Houdini's output, as the launches of this run
// returned it, so that a session that ends badly can offer its log.
const logs = new Map<string, string>();

export function rememberLaunchLog(projectId: string, logPath: string | null | undefined): void {
  if (logPath) logs.set(projectId, logPath);
}

export function launchLogFor(projectId: string | null | undefined): string | undefined {
  return projectId ? logs.get(projectId) : undefined;
}
