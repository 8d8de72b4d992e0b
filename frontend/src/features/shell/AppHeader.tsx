// The shell's header: the product word (opens the website), the scope switcher, the user menu.
import { Check, ChevronDown, ExternalLink, LogOut, Settings } from "lucide-react";
import { useShallow } from "zustand/react/shallow";
import { BrandWord } from "../../components/Brand";
import { EntityAvatar } from "../../components/EntityAvatar";
import { displayIdentity, useAuth } from "../../stores/auth-context";
import {
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DeferredTooltip,
} from "../../components/ui/deferred-popups";
import { FirstUseDropdownMenu } from "../../components/ui/first-use-menu";
import { openUrl } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { websiteDomain, websitePage, websiteUrl } from "../../lib/site";
import { useScopeStore } from "../../stores/scope";

const kHeaderButton =
  "inline-flex h-7 items-center gap-1.5 rounded-md border bg-card px-2 text-xs hover:bg-accent";

function openWebsite(url: string) {
  openUrl(url).catch((error) => reportUiError("Failed to open website", error));
}

function ScopeSwitcher() {
  const { scope, organizations, setScope } = useScopeStore(
    useShallow((s) => ({ scope: s.scope, organizations: s.organizations, setScope: s.setScope })),
  );
  const current =
    scope.kind === "organization" ? organizations.find((o) => o.slug === scope.slug) : undefined;
  const label = current?.name ?? "Personal";
  return (
    <FirstUseDropdownMenu
      trigger={
        <button type="button" className={kHeaderButton} aria-label="Switch organization scope">
          <span className="max-w-[120px] truncate">{label}</span>
          <ChevronDown className="size-3" aria-hidden="true" />
        </button>
      }
    >
      <DropdownMenuContent align="end" className="w-48">
        <DropdownMenuItem disabled={scope.kind === "personal"} onSelect={() => setScope({ kind: "personal" })}>
          Personal
          {scope.kind === "personal" && <Check className="ml-auto" aria-hidden="true" />}
        </DropdownMenuItem>
        {organizations.length > 0 && <DropdownMenuSeparator />}
        {organizations.map((org) => {
          const active = scope.kind === "organization" && scope.slug === org.slug;
          return (
            <DropdownMenuItem
              key={org.slug}
              disabled={active}
              onSelect={() => setScope({ kind: "organization", slug: org.slug })}
            >
              {org.name}
              {active && <Check className="ml-auto" aria-hidden="true" />}
            </DropdownMenuItem>
          );
        })}
      </DropdownMenuContent>
    </FirstUseDropdownMenu>
  );
}

function UserMenu({ onOpenSettings }: { onOpenSettings: () => void }) {
  const { profile, logout } = useAuth();
  const { displayName, email, picture, entityId } = displayIdentity(profile);
  const onLogout = () => {
    logout().catch((error) => reportUiError("Logout failed", error));
  };
  return (
    <FirstUseDropdownMenu
      trigger={
        <button type="button" className={kHeaderButton} aria-label="User menu">
          <span className="max-w-[120px] truncate" data-testid="user-display-name">
            {displayName ?? email}
          </span>
          <EntityAvatar entityId={entityId} pictureUrl={picture} size={20} />
        </button>
      }
    >
      <DropdownMenuContent align="end" className="w-48">
        <DropdownMenuLabel className="flex flex-col">
          {displayName && <span className="truncate">{displayName}</span>}
          <span className="truncate text-xs font-normal text-muted-foreground">{email}</span>
        </DropdownMenuLabel>
        <DropdownMenuSeparator />
        <DropdownMenuItem onSelect={onOpenSettings}>
          <Settings aria-hidden="true" />
          Settings
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => openWebsite(websitePage("/dashboard/profile"))}>
          <ExternalLink aria-hidden="true" />
          Manage account
        </DropdownMenuItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem onSelect={onLogout}>
          <LogOut aria-hidden="true" />
          Log out
        </DropdownMenuItem>
      </DropdownMenuContent>
    </FirstUseDropdownMenu>
  );
}

export function AppHeader({ onOpenSettings }: { onOpenSettings: () => void }) {
  const openLabel = `Open ${websiteDomain}`;
  return (
    <header className="flex h-10 shrink-0 items-center justify-between border-b bg-background/80 px-3 backdrop-blur-[24px]">
      {/* The tooltip mounts when first wanted, sparing the first screen a popup's machinery. */}
      <DeferredTooltip content={openLabel} side="bottom">
        <button type="button" aria-label={openLabel} onClick={() => openWebsite(websiteUrl)} className="text-sm font-bold">
          <BrandWord firstClass="text-foreground" restClass="text-primary" />
        </button>
      </DeferredTooltip>
      <div className="flex items-center gap-2">
        <ScopeSwitcher />
        <UserMenu onOpenSettings={onOpenSettings} />
      </div>
    </header>
  );
}
