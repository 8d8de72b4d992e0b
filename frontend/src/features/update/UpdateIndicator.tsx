// The status bar's update item, shown instead of the sync items while the phase is not idle.
import { Download, TriangleAlert } from "lucide-react";
import { Spinner } from "../../components/ui/spinner";
import { DeferredTooltip } from "../../components/ui/deferred-popups";
import { openUrl } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { websiteUrl } from "../../lib/site";
import { useUpdateStore } from "../../stores/update";

export function readyTooltip(version: string | null): string {
  return version ? `Version ${version} is ready — restart to install` : "An update is ready to install";
}

export function UpdateIndicator() {
  const phase = useUpdateStore((s) => s.phase);
  const version = useUpdateStore((s) => s.availableVersion);
  const progress = useUpdateStore((s) => s.downloadProgress);
  const manualOnly = useUpdateStore((s) => s.manualUpdateOnly);
  const downloadAndInstall = useUpdateStore((s) => s.downloadAndInstall);
  const openPrompt = useUpdateStore((s) => s.openUpdatePrompt);

  switch (phase) {
    case "checking":
      return <Spinner size="sm" label="Checking..." />;
    case "available":
      if (!version) return null;
      return (
        <DeferredTooltip content={manualOnly ? "Get the latest version" : "Download update"}>
          <button
            type="button"
            className="inline-flex items-center gap-1 hover:text-foreground"
            onClick={() =>
              manualOnly
                ? openUrl(websiteUrl).catch((e) => reportUiError("Failed to open website", e))
                : void downloadAndInstall()
            }
          >
            <Download className="size-3" aria-hidden="true" />
            Update v{version}
          </button>
        </DeferredTooltip>
      );
    case "downloading":
      return <Spinner size="sm" label={`Updating ${Math.round(progress)}%`} />;
    case "installing":
      return <Spinner size="sm" label="Installing..." />;
    case "downloaded":
    case "ready":
      return (
        <DeferredTooltip content={readyTooltip(version)}>
          <button type="button" className="inline-flex items-center gap-1.5 text-primary" onClick={openPrompt}>
            <span className="relative flex size-2">
              <span className="absolute inline-flex size-full animate-ping rounded-full bg-primary opacity-75" />
              <span className="relative inline-flex size-2 rounded-full bg-primary" />
            </span>
            Update ready
          </button>
        </DeferredTooltip>
      );
    case "error":
      return (
        <DeferredTooltip content="Update failed — check Settings > Updates">
          <span className="inline-flex items-center gap-1 text-destructive">
            <TriangleAlert className="size-3" aria-hidden="true" />
            Update failed
          </span>
        </DeferredTooltip>
      );
    default:
      return null;
  }
}
