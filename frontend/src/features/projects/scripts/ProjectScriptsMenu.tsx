// The scripts of a project's installed packages in the project card's menu: each package with
// its scripts to start, and a way to stop a script started here that still runs.
import { Square, Terminal } from "lucide-react";
import { Button } from "../../../components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../../components/ui/deferred-popups";
import { projectRunKey, useScriptsStore } from "../../../stores/scripts";

/** What a script's menu item reads: its label, or its name when it has none. */
export function scriptTitle(script: { name: string; label?: string | null }): string {
  return script.label || script.name;
}

function ScriptsLabel() {
  return (
    <DropdownMenuLabel>
      <Terminal aria-hidden="true" className="inline size-3.5" /> Scripts
    </DropdownMenuLabel>
  );
}

/** The menu's entries for one project; the caller loads them when its menu opens. */
export function ProjectScriptsMenuItems({ projectId }: { projectId: string }) {
  const lists = useScriptsStore((s) => s.scriptsByProject[projectId]);
  const loading = useScriptsStore((s) => s.loadingProjects.includes(projectId));
  const running = useScriptsStore((s) => s.runningProjectScripts);
  const { runScript, cancelScript } = useScriptsStore.getState();
  if (loading)
    return (
      <>
        <ScriptsLabel />
        <DropdownMenuItem disabled>Loading...</DropdownMenuItem>
      </>
    );
  if (!lists || lists.length === 0)
    return (
      <>
        <ScriptsLabel />
        <DropdownMenuItem disabled>No scripts defined</DropdownMenuItem>
      </>
    );
  return (
    <>
      {lists.map((pkg, index) => (
        <div key={`${pkg.packageName}@${pkg.packageVersion}`}>
          {index > 0 && <DropdownMenuSeparator />}
          <DropdownMenuLabel>{pkg.packageName}</DropdownMenuLabel>
          {pkg.scripts.map((script) => {
            const isRunning = running.includes(projectRunKey(projectId, pkg.packageName, script.name));
            return (
              <div key={script.name}>
                <DropdownMenuItem
                  title={script.description ?? script.command}
                  onSelect={() => void runScript(projectId, pkg.packageName, script.name)}
                >
                  <Terminal aria-hidden="true" />
                  {scriptTitle(script)}
                </DropdownMenuItem>
                {isRunning && (
                  <DropdownMenuItem onSelect={() => void cancelScript(projectId, pkg.packageName, script.name)}>
                    <Square aria-hidden="true" />
                    Cancel {scriptTitle(script)}
                  </DropdownMenuItem>
                )}
              </div>
            );
          })}
        </div>
      ))}
    </>
  );
}

/** A "Scripts" button with the project's scripts as its menu. */
export function ProjectScriptsMenu({ projectId }: { projectId: string }) {
  return (
    <DropdownMenu onOpenChange={(open) => open && void useScriptsStore.getState().fetchScripts(projectId)}>
      <DropdownMenuTrigger asChild>
        <Button variant="outline" size="sm" aria-label="Scripts">
          <Terminal aria-hidden="true" />
          Scripts
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <ProjectScriptsMenuItems projectId={projectId} />
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
