// The Creator section of a package's page: its published versions with yank, un-yank and delete,
// and "Release" for a package with a dev folder.
import { RotateCcw, Trash2, Undo2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { cn } from "../../components/ui/cn";
import { ConfirmDialog } from "../../components/ui/confirm-dialog";
import { Spinner } from "../../components/ui/spinner";
import { Tooltip } from "../../components/ui/tooltip";
import type { CreatorVersion, DevPackage } from "../../lib/bindings";
import { reportUiError } from "../../stores/report";
import { useCreatorStore } from "../../stores/creator";
import { showToast } from "../../stores/toast";
import { canDeleteVersion } from "./release-rules";
import { ReleaseDialog } from "./ReleaseDialog";

export function CreatorSection({
  creatorPackagePath,
  devPackage,
}: {
  creatorPackagePath: string | null;
  devPackage: DevPackage | null;
}) {
  const [versions, setVersions] = useState<CreatorVersion[] | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<CreatorVersion | null>(null);
  const [releaseOpen, setReleaseOpen] = useState(false);
  const openedAt = useRef(Date.now());

  useEffect(() => {
    if (!creatorPackagePath) return;
    let cancelled = false;
    useCreatorStore
      .getState()
      .listPackageVersions(creatorPackagePath)
      .catch((error) => {
        reportUiError("Failed to load package versions", error, { context: { packagePath: creatorPackagePath } });
        return [];
      })
      .then((list) => !cancelled && setVersions(list));
    return () => {
      cancelled = true;
    };
  }, [creatorPackagePath]);

  if (!creatorPackagePath && !devPackage) return null;

  const toggleYank = async (version: CreatorVersion) => {
    const action = version.isActive ? "yank" : "unyank";
    setBusy(version.id);
    try {
      await useCreatorStore.getState().yankVersion(creatorPackagePath!, version.id, version.isActive);
      setVersions((list) => list?.map((v) => (v.id === version.id ? { ...v, isActive: !v.isActive } : v)) ?? null);
      showToast("success", `${version.isActive ? "Yanked" : "Unyanked"} v${version.versionNumber}`);
    } catch (error) {
      reportUiError(`Failed to ${action} version`, error);
    } finally {
      setBusy(null);
    }
  };

  const confirmDelete = async () => {
    if (!deleting) return;
    const version = deleting;
    setBusy(version.id);
    try {
      await useCreatorStore.getState().deleteVersion(creatorPackagePath!, version.id);
      setVersions((list) => list?.filter((v) => v.id !== version.id) ?? null);
      showToast("success", `Deleted v${version.versionNumber}`);
    } catch (error) {
      reportUiError("Failed to delete version", error);
    } finally {
      setBusy(null);
      setDeleting(null);
    }
  };

  return (
    <section className="flex flex-col gap-2" aria-label="Creator">
      <div className="flex items-center gap-2">
        <h3 className="text-sm font-semibold">Creator</h3>
        {devPackage && (
          <Button size="sm" variant="outline" className="ml-auto" onClick={() => setReleaseOpen(true)}>
            Release
          </Button>
        )}
      </div>
      {creatorPackagePath &&
        (versions === null ? (
          <p className="text-xs text-muted-foreground">Loading versions...</p>
        ) : versions.length === 0 ? (
          <p className="text-xs text-muted-foreground">No versions published yet.</p>
        ) : (
          <ul className="flex flex-col gap-1">
            {versions.map((version, index) => (
              <li
                key={version.id}
                data-version={version.versionNumber}
                className={cn(
                  "group flex items-center gap-2 rounded-md border px-3 py-1.5 text-sm",
                  !version.isActive && "opacity-60",
                )}
              >
                <span className={cn(!version.isActive && "line-through")}>v{version.versionNumber}</span>
                {index === 0 && version.isActive && <Badge variant="secondary">latest</Badge>}
                {!version.isActive && <Badge variant="destructive">yanked</Badge>}
                <span className="ml-auto flex items-center gap-1 opacity-0 group-hover:opacity-100 group-focus-within:opacity-100">
                  {busy === version.id && <Spinner size="sm" />}
                  <Tooltip content={version.isActive ? "Yank version" : "Unyank version"}>
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={version.isActive ? "Yank version" : "Unyank version"}
                      disabled={busy === version.id}
                      onClick={() => void toggleYank(version)}
                    >
                      {version.isActive ? <Undo2 aria-hidden="true" /> : <RotateCcw aria-hidden="true" />}
                    </Button>
                  </Tooltip>
                  {canDeleteVersion(version.createdAt, openedAt.current) && (
                    <Tooltip content="Delete version">
                      <Button
                        variant="ghost"
                        size="icon"
                        aria-label="Delete version"
                        disabled={busy === version.id}
                        onClick={() => setDeleting(version)}
                      >
                        <Trash2 aria-hidden="true" />
                      </Button>
                    </Tooltip>
                  )}
                </span>
              </li>
            ))}
          </ul>
        ))}
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={`Delete v${deleting?.versionNumber ?? ""}?`}
        description="This will permanently delete this version. The version number will be tombstoned and cannot be reused."
        confirmLabel="Delete"
        pendingLabel="Deleting..."
        pending={deleting !== null && busy === deleting.id}
        destructive
        onConfirm={() => void confirmDelete()}
      />
      {devPackage && (
        <ReleaseDialog
          open={releaseOpen}
          onClose={() => setReleaseOpen(false)}
          packagePath={devPackage.path}
          defaultCreatorPackagePath={creatorPackagePath}
        />
      )}
    </section>
  );
}
