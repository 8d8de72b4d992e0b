// One package of the Packages tab: thumbnail, name, subtitle and badges; the whole card opens the
// package.
import { Package } from "lucide-react";
import { useState, type CSSProperties } from "react";
import { Badge } from "../../components/ui/badge";
import { cn } from "../../components/ui/cn";

export type CardBadge = {
  label: string;
  variant?: "default" | "secondary" | "destructive" | "outline";
  className?: string;
  style?: CSSProperties;
};

export function PackageThumbnail({ url, size }: { url: string | null | undefined; size: number }) {
  const [failed, setFailed] = useState(false);
  const box = { width: size, height: size };
  if (url && !failed)
    return (
      <img
        src={url}
        alt=""
        loading="lazy"
        style={box}
        className="shrink-0 rounded object-cover"
        onError={() => setFailed(true)}
      />
    );
  return (
    <span
      style={box}
      className="flex shrink-0 items-center justify-center rounded bg-gradient-to-br from-primary/40 to-primary/10"
    >
      <Package className="size-4 text-primary" aria-hidden="true" />
    </span>
  );
}

export function PackageBadges({ badges }: { badges: CardBadge[] }) {
  return (
    <>
      {badges.map((badge) => (
        <Badge
          key={badge.label}
          variant={badge.variant ?? "outline"}
          className={cn("shrink-0", badge.className)}
          style={badge.style}
        >
          {badge.label}
        </Badge>
      ))}
    </>
  );
}

export function PackageCard({
  name,
  subtitle,
  badges,
  thumbnailUrl,
  onClick,
}: {
  name: string;
  subtitle: string;
  badges: CardBadge[];
  thumbnailUrl?: string | null;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      data-package-card={name}
      className="flex w-full items-center gap-3 rounded-lg border bg-card p-3 text-left hover:bg-accent"
    >
      <PackageThumbnail url={thumbnailUrl} size={32} />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm font-medium">{name}</span>
        <span className="truncate text-xs text-muted-foreground">{subtitle}</span>
      </span>
      <span className="flex shrink-0 items-center gap-1">
        <PackageBadges badges={badges} />
      </span>
    </button>
  );
}
