// The "Houdini Version" field of the project editor: a version menu (Beta and Production when
// there are beta versions), a build menu, the line that says the chosen build is not installed
// with its "Install" button, and the prompts to link the SideFX account.
import { useEffect, useState } from "react";
import { Button } from "../../components/ui/button";
import { cn } from "../../components/ui/cn";
import { Spinner } from "../../components/ui/spinner";
import { openSidefxAccountPage } from "../../stores/sidefx-link";
import { useHoudiniStore } from "../../stores/houdini";
import {
  autoFilledVersion,
  isBetaVersion,
  splitVersion,
  versionMatches,
  versionWithDefaultBuild,
} from "../../stores/houdini-catalogue";
import { InstallHoudiniDialog } from "./InstallHoudiniDialog";

const kRefreshAgeMs = 15000;

export type VersionChange = (value: string, options: { validate: boolean }) => void;

export function HoudiniVersionField({
  value,
  onChange,
  organization,
  error,
  publishedVersion,
}: {
  value: string;
  onChange: VersionChange;
  organization?: string | null;
  error?: string | null;
  /** A team project's published version: the menus are edged when the value differs. */
  publishedVersion?: string | null;
}) {
  const {
    versions,
    buildsByVersion,
    apiBuilds,
    installations,
    installationsScannedAt,
    scanAttemptedAt,
    isFetchingVersions,
    isLoading,
    sidefxLinkRequired,
  } = useHoudiniStore();
  // Known once a scan has succeeded, or has been tried and failed.
  const scanned = installationsScannedAt !== null || (scanAttemptedAt !== null && !isLoading);
  const [installOpen, setInstallOpen] = useState(false);
  const refresh = () => void useHoudiniStore.getState().refreshVersions(organization ?? null, kRefreshAgeMs);

  useEffect(() => {
    void useHoudiniStore.getState().refreshVersions(organization ?? null, kRefreshAgeMs);
  }, [organization]);

  // Fill in the build (or the default version) as soon as the catalogue, and for a version
  // without its build the installations, allow. What this machine has installed is no reason to
  // change what an organization's project shares with every other machine: there a version
  // without its build takes SideFX's default.
  const shared = organization != null;
  useEffect(() => {
    const local = shared ? [] : installations;
    const filled = autoFilledVersion(value, { versions, buildsByVersion }, scanned || shared ? local : null);
    if (filled !== null) onChange(filled, { validate: false });
  }, [value, versions, buildsByVersion, installations, scanned, shared, onChange]);

  const { key, build } = splitVersion(value);
  const builds = key ? (buildsByVersion[key] ?? []) : [];
  const loading = isFetchingVersions || isLoading;
  const edited = publishedVersion != null && publishedVersion !== value;
  const edge = edited ? "border-yellow-500" : "";
  const installed = installations.some((i) => i.isValid && versionMatches(i.version, value));
  // Only a build SideFX lists can be downloaded; one known only from an installation cannot.
  // Without SideFX's list the dialog says what it can offer.
  const installable =
    apiBuilds === null || (key !== null && (apiBuilds.versions[key]?.builds ?? []).some((b) => b.build === build));
  const hasBeta = versions.some((v) => isBetaVersion(buildsByVersion[v.version] ?? []));
  const linkLabel = sidefxLinkRequired?.reauth ? "Re-link SideFX" : "Link SideFX";

  const versionOption = (version: string) => (
    <option key={version} value={version}>
      Houdini {version}
    </option>
  );

  let menus;
  if (versions.length === 0) {
    if (loading) {
      menus = <Spinner size="sm" label="Loading versions..." className="text-sm text-muted-foreground" />;
    } else if (sidefxLinkRequired) {
      menus = (
        <div className="space-y-2 text-sm">
          <p>Link your SideFX account to browse and install downloadable Houdini versions.</p>
          <Button size="sm" variant="outline" onClick={openSidefxAccountPage}>
            {linkLabel}
          </Button>
        </div>
      );
    } else {
      menus = <p className="text-sm text-destructive">Failed to retrieve Houdini version data from the backend.</p>;
    }
  } else {
    menus = (
      <div className="flex flex-wrap items-center gap-2">
        <select
          aria-label="Houdini version"
          className={cn("h-9 min-w-40 rounded-md border bg-background px-2 text-sm", edge)}
          value={key ?? ""}
          onFocus={refresh}
          onChange={(event) => {
            const next = event.target.value;
            onChange(versionWithDefaultBuild(next, buildsByVersion[next] ?? []), { validate: true });
          }}
        >
          <option value="" disabled>
            Select version
          </option>
          {hasBeta ? (
            <>
              <optgroup label="Beta">
                {versions.filter((v) => isBetaVersion(buildsByVersion[v.version] ?? [])).map((v) => versionOption(v.version))}
              </optgroup>
              <optgroup label="Production">
                {versions.filter((v) => !isBetaVersion(buildsByVersion[v.version] ?? [])).map((v) => versionOption(v.version))}
              </optgroup>
            </>
          ) : (
            versions.map((v) => versionOption(v.version))
          )}
        </select>
        {key &&
          (builds.length > 0 ? (
            <select
              aria-label="Houdini build"
              className={cn("h-9 min-w-32 rounded-md border bg-background px-2 text-sm", edge)}
              value={build ?? ""}
              onFocus={refresh}
              onChange={(event) => onChange(`${key}.${event.target.value}`, { validate: true })}
            >
              <option value="" disabled>
                Build
              </option>
              {builds.map((b) => (
                <option key={b.build} value={b.build}>
                  Build {b.build}
                </option>
              ))}
            </select>
          ) : loading ? (
            <Spinner size="sm" />
          ) : (
            <span className="text-sm text-muted-foreground">No builds available</span>
          ))}
      </div>
    );
  }

  return (
    <div className="space-y-1.5">
      <span className="text-sm font-medium">Houdini Version</span>
      {menus}
      {key && build && !installed && (
        <p className="flex items-center gap-2 text-sm text-amber-500" data-testid="houdini-not-installed">
          {installable
            ? `Houdini ${key}.${build} isn't installed on this machine.`
            : `Houdini ${key}.${build} isn't installed on this machine, and SideFX offers no download of it: pick another build.`}
          {installable && (
            <Button size="sm" variant="outline" onClick={() => setInstallOpen(true)}>
              Install
            </Button>
          )}
        </p>
      )}
      {sidefxLinkRequired && versions.length > 0 && (
        <p className="text-sm">
          <button type="button" className="underline" onClick={openSidefxAccountPage}>
            {linkLabel}
          </button>{" "}
          to browse more downloadable versions
        </p>
      )}
      {error && <p className="text-sm text-destructive">{error}</p>}
      <InstallHoudiniDialog
        open={installOpen}
        initialVersion={key}
        organization={organization ?? null}
        onClose={() => {
          setInstallOpen(false);
          void useHoudiniStore.getState().discoverInstallations();
        }}
      />
    </div>
  );
}
