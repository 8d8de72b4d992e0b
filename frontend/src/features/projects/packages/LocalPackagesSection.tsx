// The machine-local package folders linked to a personal project: listed, added through a
// folder picker, revealed in the file manager and removed.
import { FolderOpen, FolderPlus, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "../../../components/ui/button";
import { Spinner } from "../../../components/ui/spinner";
import { commands, type LocalPackage } from "../../../lib/bindings";
import { pickFolder } from "../../../lib/native/dialog";
import { reportUiError } from "../../../stores/report";
import { useLocalPackagesStore } from "../../../stores/local-packages";
import { showToast } from "../../../stores/toast";

const kNone: LocalPackage[] = [];

export function LocalPackagesSection({ projectId }: { projectId: string }) {
  const links = useLocalPackagesStore((s) => s.byTargetId[projectId] ?? kNone);
  const [adding, setAdding] = useState(false);

  useEffect(() => {
    void useLocalPackagesStore.getState().fetchForTarget(projectId);
  }, [projectId]);

  const add = async () => {
    const folder = await pickFolder().catch((error) => {
      reportUiError("Failed to add local package", error);
      return null;
    });
    if (!folder) return;
    setAdding(true);
    try {
      await useLocalPackagesStore.getState().add(projectId, folder);
      showToast("success", "Linked local package");
    } catch (error) {
      reportUiError("Failed to add local package", error);
    } finally {
      setAdding(false);
    }
  };

  return (
    <section className="space-y-3" aria-labelledby="local-packages-heading">
      <div className="flex items-center justify-between">
        <div>
          <h2 id="local-packages-heading" className="text-base font-semibold">
            Local packages
          </h2>
          <p className="text-xs text-muted-foreground">
            Houdini packages on this machine that aren't on Brackenfold. Stays local to this computer — it won't sync
            to your other machines.
          </p>
        </div>
        <Button variant="outline" size="sm" disabled={adding} onClick={() => void add()}>
          {adding ? <Spinner size="sm" /> : <FolderPlus aria-hidden="true" />}
          Add folder
        </Button>
      </div>
      {links.length === 0 ? (
        <p className="text-sm text-muted-foreground">No local packages linked.</p>
      ) : (
        <ul className="space-y-1">
          {links.map((link) => (
            <li key={link.name} className="flex items-center gap-2 rounded-md border px-3 py-2">
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-medium">{link.name}</p>
                <p className="truncate text-xs text-muted-foreground">{link.path}</p>
              </div>
              <Button
                variant="ghost"
                size="icon"
                aria-label="Reveal in file manager"
                title="Reveal in file manager"
                onClick={() =>
                  commands
                    .openLocalPackageDir(link.name, projectId)
                    .catch((error) => reportUiError("Failed to open local package folder", error))
                }
              >
                <FolderOpen />
              </Button>
              <Button
                variant="ghost"
                size="icon"
                aria-label="Remove local package"
                title="Remove local package"
                onClick={() =>
                  useLocalPackagesStore
                    .getState()
                    .remove(projectId, link.name)
                    .catch((error) => reportUiError("Failed to remove local package", error))
                }
              >
                <Trash2 />
              </Button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
