// The version menu of a package row and the note shown when the chosen version does not suit
// the project's Houdini version.
import { AlertTriangle, ChevronDown } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "../../../components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "../../../components/ui/dropdown-menu";
import { errorMessage } from "../../../lib/errors";
import { reportUiError } from "../../../stores/report";
import { checkCompatibility, loadPackageVersions, newestVersion } from "./package-versions";

export function VersionSelect({
  path,
  version,
  onChange,
}: {
  path: string;
  version: string;
  onChange: (version: string) => void;
}) {
  const [versions, setVersions] = useState<string[] | null>(null);
  const [loading, setLoading] = useState(false);
  // Why the versions could not be listed (a name no package can have, a registry down), in the
  // menu where the user looked for them; asked again on the next opening.
  const [failure, setFailure] = useState<string | null>(null);
  const open = (isOpen: boolean) => {
    if (!isOpen || versions !== null || loading) return;
    setLoading(true);
    setFailure(null);
    loadPackageVersions(path)
      .then(setVersions)
      .catch((error) => {
        setFailure(errorMessage(error, "Could not list the versions"));
        reportUiError(`Failed to load versions for ${path}`, error, { toast: false });
      })
      .finally(() => setLoading(false));
  };
  return (
    <DropdownMenu onOpenChange={open}>
      <DropdownMenuTrigger asChild>
        <Button variant="outline" size="sm" aria-label={`Version of ${path}`} className="w-28 justify-between">
          <span className="truncate">{version || "Latest"}</span>
          <ChevronDown aria-hidden="true" />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuItem onSelect={() => onChange("")}>Latest</DropdownMenuItem>
        {loading && <DropdownMenuItem disabled>Loading...</DropdownMenuItem>}
        {failure && (
          <DropdownMenuItem disabled data-testid="version-list-failure">
            {failure}
          </DropdownMenuItem>
        )}
        {(versions ?? []).map((v) => (
          <DropdownMenuItem key={v} onSelect={() => onChange(v)}>
            {v}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

/** Nothing while the version suits `houdiniVersion` (or cannot be told); else the reason. */
export function CompatibilityNote({
  path,
  version,
  houdiniVersion,
}: {
  path: string;
  version: string;
  houdiniVersion: string;
}) {
  const [reason, setReason] = useState<string | null>(null);
  useEffect(() => {
    setReason(null);
    if (houdiniVersion.trim() === "") return;
    let current = true;
    (async () => {
      const chosen = version || (await newestVersion(path));
      if (!chosen) return;
      const result = await checkCompatibility(path, chosen, houdiniVersion);
      if (current && !result.compatible) setReason(result.reason ?? "Not compatible with this Houdini version");
    })().catch((error) =>
      reportUiError(`Failed to check compatibility of ${path}`, error, { toast: false }),
    );
    return () => {
      current = false;
    };
  }, [path, version, houdiniVersion]);
  if (!reason) return null;
  return (
    <p role="status" className="flex items-center gap-1 text-xs text-amber-400">
      <AlertTriangle className="size-3" aria-hidden="true" />
      {reason}
    </p>
  );
}
