// "Release Package": a development folder packed, uploaded to one of the scope's storage
// destinations and registered as a new version of a creator package (created first when new).
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Alert } from "../../components/ui/alert";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../../components/ui/dialog";
import { Input } from "../../components/ui/input";
import { Spinner } from "../../components/ui/spinner";
import { events, type PackageManifestInfo } from "../../lib/bindings";
import { openUrl } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { websitePage } from "../../lib/site";
import { useCreatorStore } from "../../stores/creator";
import { scopeOrgSlug, useScopeStore } from "../../stores/scope";
import { useScopeStorage, useStorageStore } from "../../stores/storage";
import {
  formatArchiveSize,
  LARGE_ARCHIVE_BYTES,
  precheckVersion,
  releaseErrorTitle,
  type PrecheckResult,
} from "./release-rules";
import { ReleaseSteps } from "./ReleaseSteps";
import { useReleasePipeline } from "./use-release-pipeline";

const kSelectClasses =
  "h-9 w-full rounded-md border border-input bg-background px-3 text-sm disabled:opacity-50";

function afterLastSlash(text: string): string {
  return text.slice(text.lastIndexOf("/") + 1);
}

export function ReleaseDialog({
  open,
  onClose,
  packagePath,
  defaultCreatorPackagePath,
}: {
  open: boolean;
  onClose: () => void;
  packagePath: string;
  defaultCreatorPackagePath: string | null;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent className="max-w-xl">
        <DialogHeader>
          <DialogTitle>Release Package</DialogTitle>
        </DialogHeader>
        {open && (
          <ReleaseBody folder={packagePath} defaultPath={defaultCreatorPackagePath} onClose={onClose} />
        )}
      </DialogContent>
    </Dialog>
  );
}

function ReleaseBody({
  folder,
  defaultPath,
  onClose,
}: {
  folder: string;
  defaultPath: string | null;
  onClose: () => void;
}) {
  const scope = useScopeStore((s) => s.scope);
  const orgSlug = scopeOrgSlug(scope) ?? null;
  const isMember = useScopeStore((s) => orgSlug !== null && s.organizations.some((o) => o.slug === orgSlug));
  const packages = useCreatorStore((s) => s.packages);
  const orgPackages = useCreatorStore((s) => (orgSlug ? s.packagesByOrg[orgSlug] : undefined));
  const destinations = useScopeStorage();
  const [manifest, setManifest] = useState<PackageManifestInfo | null>(null);
  const [newMode, setNewMode] = useState(false);
  const [newTitle, setNewTitle] = useState("");
  const [selectedPath, setSelectedPath] = useState<string | null>(null);
  const [destinationId, setDestinationId] = useState<string | null>(null);
  const [precheck, setPrecheck] = useState<{ key: string; result: PrecheckResult } | null>(null);

  const inputs = useRef({ manifest, newMode, newTitle, selectedPath, destinationId, destinations });
  inputs.current = { manifest, newMode, newTitle, selectedPath, destinationId, destinations };
  const getInputs = useCallback(
    () => ({
      folder,
      manifest: inputs.current.manifest,
      newPackageMode: inputs.current.newMode,
      newTitle: inputs.current.newTitle,
      selectedPackagePath: inputs.current.selectedPath,
      organization: orgSlug,
      destinationId: inputs.current.destinationId,
      destinations: inputs.current.destinations,
      onCreated: (path: string) => {
        setSelectedPath(path);
      },
    }),
    [folder, orgSlug],
  );
  const pipeline = useReleasePipeline(getInputs);
  const { phase, kept } = pipeline;

  // Load the manifest, the packages and the destinations, then choose the package.
  useEffect(() => {
    let cancelled = false;
    const creator = useCreatorStore.getState();
    void (async () => {
      let read: PackageManifestInfo | null = null;
      let failed = false;
      try {
        const [manifestRead] = await Promise.all([
          creator.readPackageManifest(folder),
          creator.fetchPackages(),
          orgSlug && isMember ? creator.fetchOrgPackages(orgSlug) : Promise.resolve(),
          useStorageStore.getState().fetchStorage(orgSlug),
        ]);
        read = manifestRead ?? null;
      } catch (error) {
        failed = true;
        reportUiError("Failed to load release details", error);
      }
      if (cancelled) return;
      setManifest(read);
      const state = useCreatorStore.getState();
      const known = [...state.packages, ...(orgSlug ? (state.packagesByOrg[orgSlug] ?? []) : [])];
      if (!failed && defaultPath) {
        setSelectedPath(defaultPath);
      } else if (!failed && read && known.some((p) => p.path === read!.path)) {
        setSelectedPath(read.path);
      } else {
        setNewMode(true);
        setNewTitle(failed || !read ? "" : afterLastSlash(read.path));
      }
      pipeline.beginForm();
    })();
    return () => {
      cancelled = true;
    };
  }, []);

  // The latest upload progress, while the dialog is open.
  useEffect(() => {
    let unlisten: (() => void) | undefined;
    let closed = false;
    void events.uploadProgressEvent
      .listen((event) => pipeline.setProgress({ sent: event.payload.sentBytes, total: event.payload.totalBytes }))
      .then((stop) => (closed ? stop() : (unlisten = stop)))
      .catch(() => undefined);
    return () => {
      closed = true;
      unlisten?.();
    };
  }, []);

  useEffect(() => {
    if (destinationId === null && destinations.length > 0) setDestinationId(destinations[0].id);
  }, [destinations, destinationId]);

  // The version pre-check of the selected package and the manifest version.
  const checkKey = !newMode && selectedPath && manifest?.version ? `${selectedPath}@${manifest.version}` : null;
  useEffect(() => {
    if (!checkKey || !selectedPath || !manifest) return;
    let cancelled = false;
    useCreatorStore
      .getState()
      .listPackageVersions(selectedPath)
      .then((versions) => precheckVersion(manifest.version, versions))
      .catch((error) => {
        console.warn("Version pre-check failed", error);
        return { kind: "ok" } as PrecheckResult;
      })
      .then((result) => {
        if (!cancelled) setPrecheck({ key: checkKey, result });
      });
    return () => {
      cancelled = true;
    };
  }, [checkKey]);
  const check = precheck && precheck.key === checkKey ? precheck.result : null;

  const choices = useMemo(() => {
    const own = [...packages];
    for (const p of orgPackages ?? []) if (!own.some((o) => o.path === p.path)) own.push(p);
    return own;
  }, [packages, orgPackages]);
  const started = phase.kind !== "loading" && phase.kind !== "form";
  const destination = destinations.find((s) => s.id === destinationId) ?? null;
  const canRelease =
    phase.kind === "form" &&
    (newMode ? newTitle.trim() !== "" : selectedPath !== null) &&
    destination !== null &&
    check?.kind !== "duplicate" &&
    check?.kind !== "not-greater";

  if (phase.kind === "loading")
    return (
      <div className="flex items-center justify-center py-8 text-sm text-muted-foreground">
        <Spinner label="Loading package details..." />
      </div>
    );

  const storagePage = orgSlug ? `/dashboard/orgs/${orgSlug}/storage` : "/dashboard/storage";
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-1 rounded-md border p-3">
        <div className="flex items-center gap-2 text-sm font-medium">
          {manifest?.name ?? "Unknown package"}
          {manifest?.version && <Badge variant="secondary">v{manifest.version}</Badge>}
        </div>
        <code className="truncate text-xs text-muted-foreground">{folder}</code>
      </div>

      <div className="flex flex-col gap-2">
        <span className="text-sm font-medium">Brackenfold Package</span>
        {newMode ? (
          <Input
            value={newTitle}
            onChange={(e) => setNewTitle(e.target.value)}
            placeholder="New package title..."
            aria-label="New package title"
            disabled={started}
          />
        ) : (
          <select
            className={kSelectClasses}
            aria-label="Brackenfold package"
            value={selectedPath ?? ""}
            disabled={started}
            onChange={(e) => setSelectedPath(e.target.value || null)}
          >
            <option value="">Select your package...</option>
            {choices.map((p) => (
              <option key={p.path} value={p.path}>
                {p.title} ({p.status})
              </option>
            ))}
          </select>
        )}
        {choices.length > 0 && (
          <Button
            variant="link"
            size="sm"
            className="self-start px-0"
            disabled={started}
            onClick={() => {
              if (newMode) {
                setNewMode(false);
                setNewTitle("");
              } else {
                setNewMode(true);
                setNewTitle(afterLastSlash(manifest?.name ?? ""));
              }
            }}
          >
            {newMode ? "Use existing package instead" : "Create new package instead"}
          </Button>
        )}
      </div>

      {check?.kind === "duplicate" && manifest && (
        <Alert variant="error" title={`Version v${manifest.version} already exists`}>
          This package already has a v{manifest.version} release. Edit your package manifest to bump the
          version before releasing.
        </Alert>
      )}
      {check?.kind === "not-greater" && manifest && (
        <Alert variant="warning" title={`Version must be greater than v${check.latest}`}>
          Your manifest is v{manifest.version}, but the latest published version is v{check.latest}. Bump the
          version to continue.
        </Alert>
      )}

      <div className="flex flex-col gap-2">
        <span className="text-sm font-medium">Upload Destination</span>
        {destinations.length === 0 ? (
          <Alert variant="warning" title="No storage configured">
            <span className="flex flex-col gap-2">
              {orgSlug
                ? "Add an S3-compatible bucket or a SideFX integration to this organization on Brackenfold to release packages."
                : "Add an S3-compatible bucket or a SideFX integration to your personal creator on Brackenfold to release packages."}
              <Button
                variant="outline"
                size="sm"
                className="self-start"
                onClick={() =>
                  void openUrl(websitePage(storagePage)).catch((error) =>
                    reportUiError("Failed to open storage settings", error),
                  )
                }
              >
                Open storage settings
              </Button>
            </span>
          </Alert>
        ) : (
          <select
            className={kSelectClasses}
            aria-label="Upload destination"
            value={destinationId ?? ""}
            disabled={started}
            onChange={(e) => setDestinationId(e.target.value)}
          >
            {destinations.map((s) => (
              <option key={s.id} value={s.id}>
                {s.name} · {s.type === "SIDEFX" ? "SideFX" : "S3"}
              </option>
            ))}
          </select>
        )}
      </div>

      {phase.kind !== "form" && (
        <ReleaseSteps
          phase={phase}
          newPackageMode={newMode}
          createdPath={kept.createdPath}
          pack={kept.pack}
          archiveUrl={kept.archiveUrl}
          destinationName={destination?.name ?? null}
          progress={pipeline.progress}
        />
      )}

      {phase.kind === "confirm-size" && (
        <Alert variant="warning" title={`Archive is ${formatArchiveSize(phase.sizeBytes)} — larger than usual`}>
          This is a soft warning, not a hard limit — uploads over {formatArchiveSize(LARGE_ARCHIVE_BYTES)} are
          allowed. Common causes of accidental bloat are bundled binaries, caches, or <code>.git</code> folders.
          Proceed if this is intentional.
        </Alert>
      )}
      {phase.kind === "error" &&
        (phase.code === "payload_too_large" ? (
          <Alert
            variant="error"
            title={`Storage rejected the upload as too large${phase.sizeBytes !== undefined ? ` (${formatArchiveSize(phase.sizeBytes)})` : ""}`}
          >
            The configured storage provider refused the upload. Check the bucket's upload limits or try a smaller
            archive.
          </Alert>
        ) : (
          <Alert variant="error" title={releaseErrorTitle(phase.failedStep, phase.message)}>
            {phase.message}
          </Alert>
        ))}
      {phase.kind === "done" && (
        <Alert variant="success" title={`Released v${phase.version}`}>
          <code className="break-all">{phase.archiveUrl}</code>
        </Alert>
      )}

      <div className="flex justify-end gap-2">
        {phase.kind === "form" && (
          <Button className="w-full" disabled={!canRelease} onClick={() => void pipeline.run()}>
            Release
          </Button>
        )}
        {phase.kind === "running" && (
          <Button className="w-full" disabled>
            <Spinner size="sm" />
            Releasing...
          </Button>
        )}
        {phase.kind === "confirm-size" && (
          <>
            <Button variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button onClick={pipeline.confirmSize}>Upload anyway</Button>
          </>
        )}
        {phase.kind === "error" && (
          <>
            <Button variant="outline" onClick={onClose}>
              Close
            </Button>
            <Button onClick={pipeline.retry}>Retry</Button>
          </>
        )}
        {phase.kind === "done" && <Button onClick={onClose}>Done</Button>}
      </div>
    </div>
  );
}
