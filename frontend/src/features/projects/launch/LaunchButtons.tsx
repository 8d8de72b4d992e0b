// The launch controls of a project card: the edition picker, the dev and profile launches when
// the project has dev packages, and "Launch Houdini"; or the one button that prepares a project
// that is not ready yet.
import { Activity, ChevronDown, Code2, Download, Play } from "lucide-react";
import type { MouseEvent, ReactElement, ReactNode } from "react";
import { Button } from "../../../components/ui/button";
import { cn } from "../../../components/ui/cn";
import {
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DeferredTooltip,
} from "../../../components/ui/deferred-popups";
import { FirstUseDropdownMenu } from "../../../components/ui/first-use-menu";
import { Spinner } from "../../../components/ui/spinner";
import type { HoudiniEdition } from "../../../lib/bindings";

export const HOUDINI_EDITIONS: Array<{ value: HoudiniEdition; label: string; short: string }> = [
  { value: "auto", label: "Automatic (first match)", short: "Auto" },
  { value: "core", label: "Houdini Core", short: "Core" },
  { value: "fx", label: "Houdini FX", short: "FX" },
  { value: "indie", label: "Houdini Indie", short: "Indie" },
  { value: "apprentice", label: "Houdini Apprentice", short: "Appr" },
];

export function editionLabels(edition: string | undefined): { label: string; short: string } {
  const row = HOUDINI_EDITIONS.find((e) => e.value === edition);
  return row ? { label: row.label, short: row.short } : { label: "Automatic", short: "Auto" };
}

export type LaunchMode = "launch" | "dev" | "profile";

const stop = (handler: () => void) => (event: MouseEvent) => {
  event.stopPropagation();
  handler();
};

/** A button with a menu and a tooltip, both mounted on the button's first hover, press or focus. */
function MenuButton({ tooltip, button, menu }: { tooltip: ReactNode; button: ReactElement<object>; menu: ReactNode }) {
  return (
    <FirstUseDropdownMenu trigger={button} tooltip={tooltip}>
      {menu}
    </FirstUseDropdownMenu>
  );
}

function ModeIcon({ spinning, children }: { spinning: boolean; children: ReactNode }) {
  return spinning ? <Spinner /> : <>{children}</>;
}

export function LaunchButtons({
  isReady,
  isPreparing,
  isLaunching,
  launchMode,
  hasDevOverrides,
  devCount,
  debugBuild,
  version,
  edition = "auto",
  onSetEdition,
  onLaunch,
  onLaunchDev,
  onLaunchProfile,
  onPrepare,
}: {
  /** Null while it is not known yet: the controls then hold their place and offer nothing. */
  isReady: boolean | null;
  isPreparing: boolean;
  isLaunching: boolean;
  launchMode: LaunchMode | null;
  hasDevOverrides: boolean;
  devCount: number;
  debugBuild: boolean;
  version?: string | null;
  edition?: string;
  onSetEdition: (edition: HoudiniEdition) => void;
  onLaunch: () => void;
  onLaunchDev?: () => void;
  onLaunchProfile?: (kind: "nsys" | "vtune") => void;
  onPrepare: () => void;
}) {
  if (isPreparing) {
    return (
      <Button size="icon" variant="outline" disabled aria-label="Preparing..." onClick={(e) => e.stopPropagation()}>
        <Spinner />
      </Button>
    );
  }
  if (isReady === null) {
    return <Button size="icon" variant="outline" disabled aria-label="Looking for Houdini..." />;
  }
  if (!isReady) {
    return (
      <DeferredTooltip content={`Install Houdini ${version ?? ""} and prepare packages`}>
        <Button size="icon" variant="outline" aria-label="Download and prepare" onClick={stop(onPrepare)}>
          <Download />
        </Button>
      </DeferredTooltip>
    );
  }
  const labels = editionLabels(edition);
  const dev = hasDevOverrides && devCount > 0 && onLaunchDev;
  const spinning = (mode: LaunchMode) => isLaunching && launchMode === mode;
  return (
    <div className="flex items-center gap-1" onClick={(e) => e.stopPropagation()}>
      <MenuButton
        tooltip={
          <span>
            Houdini edition: {labels.label}
            <br />
            Which license this project launches with (this machine only)
          </span>
        }
        button={
          <Button size="sm" variant="outline" disabled={isLaunching} aria-label={`Houdini edition: ${labels.label}`}>
            {labels.short}
            <ChevronDown aria-hidden="true" />
          </Button>
        }
        menu={
          <DropdownMenuContent align="end">
            <DropdownMenuLabel>Houdini edition</DropdownMenuLabel>
            {HOUDINI_EDITIONS.map((row) => (
              <DropdownMenuItem
                key={row.value}
                role="menuitemcheckbox"
                aria-checked={row.value === edition}
                onSelect={() => onSetEdition(row.value)}
              >
                {row.label}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        }
      />
      {dev && (
        <DeferredTooltip content={`Launch with dev packages (${devCount} linked)${debugBuild ? " — debug build" : ""}`}>
          <Button
            size="icon"
            className="bg-amber-500 text-white hover:bg-amber-600"
            aria-label="Launch with dev packages"
            disabled={isLaunching}
            onClick={stop(onLaunchDev)}
          >
            <ModeIcon spinning={spinning("dev")}>
              <Code2 />
            </ModeIcon>
          </Button>
        </DeferredTooltip>
      )}
      {dev && onLaunchProfile && (
        <MenuButton
          tooltip="Profile launch — run Houdini under a profiler (dev packages)"
          button={
            <Button
              size="icon"
              className="bg-sky-500 text-white hover:bg-sky-600"
              aria-label="Profile launch (under a profiler)"
              disabled={isLaunching}
            >
              <ModeIcon spinning={spinning("profile")}>
                <Activity />
              </ModeIcon>
            </Button>
          }
          menu={
            <DropdownMenuContent align="end">
              <DropdownMenuLabel>Profile launch</DropdownMenuLabel>
              <DropdownMenuItem onSelect={() => onLaunchProfile("nsys")}>Nsight Systems (nsys) — GPU/CUDA</DropdownMenuItem>
              <DropdownMenuItem onSelect={() => onLaunchProfile("vtune")}>Intel VTune — GPU offload</DropdownMenuItem>
            </DropdownMenuContent>
          }
        />
      )}
      <DeferredTooltip
        content={`Launch Houdini${version ? ` ${version}` : ""}${hasDevOverrides ? " (published packages)" : ""}`}
      >
        <Button
          size="icon"
          className={cn(spinning("launch") && "cursor-wait")}
          aria-label="Launch Houdini"
          disabled={isLaunching}
          onClick={stop(onLaunch)}
        >
          <ModeIcon spinning={spinning("launch")}>
            <Play />
          </ModeIcon>
        </Button>
      </DeferredTooltip>
    </div>
  );
}
