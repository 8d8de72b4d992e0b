// The release run of the "Release Package" dialog: create (in "new package" mode), pack, the
// size gate, upload and register, each step's result kept so that a retry resumes at the step
// that failed. Everything is dropped with the dialog; a native call still under way then
// completes and the run goes no further: nothing is uploaded or registered out of sight. What
// had already changed the service is told all the same, since the dialog no longer shows it: a
// registration that completes is announced as released, and a package created for a release
// that then stops says so.
import { useCallback, useEffect, useRef, useState } from "react";
import type { PackResult, PackageManifestInfo, Storage } from "../../lib/bindings";
import { appErrorDetails, errorMessage, isAppError } from "../../lib/errors";
import { reportUiError } from "../../stores/report";
import { useCreatorStore } from "../../stores/creator";
import { useStorageStore } from "../../stores/storage";
import { showToast } from "../../stores/toast";
import {
  CREATE_STEP_LABEL,
  needsSizeConfirmation,
  releaseStoppedText,
  uploadFileName,
  type ReleaseStep,
} from "./release-rules";

export type ReleasePhase =
  | { kind: "loading" }
  | { kind: "form" }
  | { kind: "running"; step: ReleaseStep }
  | { kind: "confirm-size"; sizeBytes: number }
  | { kind: "error"; failedStep: ReleaseStep; message: string; code?: string; sizeBytes?: number }
  | { kind: "done"; archiveUrl: string; version: string };

/** What a run needs of the dialog, read when it starts. */
export type ReleaseInputs = {
  folder: string;
  manifest: PackageManifestInfo | null;
  newPackageMode: boolean;
  newTitle: string;
  selectedPackagePath: string | null;
  organization: string | null;
  destinationId: string | null;
  destinations: Storage[];
  onCreated: (path: string) => void;
};

type Kept = {
  createdPath: string | null;
  pack: PackResult | null;
  archiveUrl: string | null;
  digest: { sha256: string; signature: string | null; keyId: string | null } | null;
  confirmed: boolean;
};

class StepFailure extends Error {
  constructor(
    readonly step: ReleaseStep,
    readonly cause: unknown,
    readonly sizeBytes?: number,
  ) {
    super(errorMessage(cause));
  }
}

export function useReleasePipeline(getInputs: () => ReleaseInputs) {
  const [phase, setPhase] = useState<ReleasePhase>({ kind: "loading" });
  const [progress, setProgress] = useState<{ sent: number; total: number } | null>(null);
  const [kept, setKept] = useState<Kept>({
    createdPath: null,
    pack: null,
    archiveUrl: null,
    digest: null,
    confirmed: false,
  });
  const keptRef = useRef(kept);
  const alive = useRef(true);
  const running = useRef(false);
  const released = useRef(false);
  /** The name the notifications give the release: the packed name, else the manifest's or title. */
  const releaseName = useRef("");

  // A release that created its package and then ends short, out of the dialog's sight.
  const tellStoppedIfCreated = () => {
    if (keptRef.current.createdPath && !released.current)
      showToast("warning", releaseStoppedText(releaseName.current, CREATE_STEP_LABEL));
  };
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      // A run still under way tells its own end.
      if (!running.current) tellStoppedIfCreated();
    };
  }, []);

  const keep = (change: Partial<Kept>) => {
    keptRef.current = { ...keptRef.current, ...change };
    if (alive.current) setKept(keptRef.current);
  };
  const show = (next: ReleasePhase) => {
    if (alive.current) setPhase(next);
  };

  const run = useCallback(async () => {
    const inputs = getInputs();
    const creator = useCreatorStore.getState();
    releaseName.current = keptRef.current.pack?.name || inputs.manifest?.name || inputs.newTitle.trim();
    running.current = true;
    try {
      if (inputs.newPackageMode && !keptRef.current.createdPath) {
        show({ kind: "running", step: "create" });
        const title = inputs.newTitle.trim();
        const text = inputs.manifest?.description?.trim() || title;
        try {
          const created = await creator.createPackage({
            title,
            shortDescription: text.slice(0, 500),
            richDescription: text,
            organization: inputs.organization,
          });
          if (!created) throw new Error("Create returned no result");
          keep({ createdPath: created.path });
          if (!alive.current) return;
          inputs.onCreated(created.path);
        } catch (error) {
          reportUiError("Package creation failed", error, { toast: false });
          throw new StepFailure("create", error);
        }
      }
      if (!keptRef.current.pack) {
        show({ kind: "running", step: "pack" });
        try {
          const packed = await creator.packPackage(inputs.folder);
          if (!alive.current) return;
          if (!packed) throw new Error("Pack returned no result");
          keep({ pack: packed });
          releaseName.current = packed.name;
        } catch (error) {
          reportUiError("Pack failed", error, { toast: false });
          throw new StepFailure("pack", error, appErrorDetails(error, "payload_too_large")?.sizeBytes ?? undefined);
        }
      }
      const pack = keptRef.current.pack!;
      if (needsSizeConfirmation(pack.sizeBytes, keptRef.current.confirmed)) {
        show({ kind: "confirm-size", sizeBytes: pack.sizeBytes });
        return;
      }
      if (!keptRef.current.archiveUrl) {
        show({ kind: "running", step: "upload" });
        try {
          const destination = inputs.destinations.find((s) => s.id === inputs.destinationId);
          if (!destination) throw new Error("Upload target no longer configured");
          const uploaded = await useStorageStore
            .getState()
            .uploadToStorage(destination, pack.archivePath, uploadFileName(pack.name, pack.version), pack.name);
          if (!alive.current) return;
          if (!uploaded?.url) throw new Error("Upload returned no URL");
          keep({
            archiveUrl: uploaded.url,
            digest: uploaded.sha256
              ? { sha256: uploaded.sha256, signature: uploaded.signature ?? null, keyId: uploaded.keyId ?? null }
              : null,
          });
        } catch (error) {
          reportUiError("Upload failed", error, { toast: false });
          if (isAppError(error) && error.code === "sidefx_not_linked")
            reportUiError("SideFX upload failed", error);
          throw new StepFailure(
            "upload",
            error,
            appErrorDetails(error, "payload_too_large")?.sizeBytes ?? pack.sizeBytes,
          );
        }
      }
      show({ kind: "running", step: "register" });
      const { archiveUrl, digest, createdPath } = keptRef.current;
      try {
        await creator.registerVersion({
          packagePath: createdPath ?? inputs.selectedPackagePath ?? "",
          versionNumber: pack.version,
          archiveUrl: archiveUrl!,
          sha256: digest?.sha256 ?? pack.sha256,
          signature: digest ? digest.signature : pack.signature,
          keyId: digest ? digest.keyId : pack.keyId,
          houdiniMin: inputs.manifest?.houdiniMin || null,
          houdiniMax: inputs.manifest?.houdiniMax || null,
        });
      } catch (error) {
        reportUiError("Version registration failed", error, { toast: false });
        throw new StepFailure("register", error);
      }
      released.current = true;
      show({ kind: "done", archiveUrl: archiveUrl!, version: pack.version });
      // Also when the dialog closed during the registration: the version is out all the same.
      showToast("success", `Released ${pack.name} v${pack.version}`);
    } catch (failure) {
      if (!(failure instanceof StepFailure)) throw failure;
      show({
        kind: "error",
        failedStep: failure.step,
        message: failure.message,
        code: isAppError(failure.cause) ? failure.cause.code : undefined,
        sizeBytes: failure.sizeBytes,
      });
    } finally {
      running.current = false;
      if (!alive.current) tellStoppedIfCreated();
    }
  }, [getInputs]);

  return {
    phase,
    kept,
    progress,
    setProgress: (value: { sent: number; total: number } | null) => alive.current && setProgress(value),
    beginForm: () => show({ kind: "form" }),
    run,
    confirmSize: () => {
      keep({ confirmed: true });
      void run();
    },
    retry: () => void run(),
  };
}
