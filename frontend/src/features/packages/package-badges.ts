// The badges of the Packages tab's cards.
import type { CardBadge } from "./PackageCard";
import { DEFAULT_PACKAGE_PATH } from "./package-groups";

export const kLocalBadge: CardBadge = {
  label: "Local",
  className: "border-amber-500/50 text-amber-500",
};
export const kDevBadge: CardBadge = { label: "Dev", className: "border-amber-500/50 text-amber-500" };
export const kDefaultBadge: CardBadge = { label: "Default", className: "border-primary/50 text-primary" };

export function creatorBadges(status: string, path: string, hasDev: boolean): CardBadge[] {
  const badges: CardBadge[] = [{ label: status, variant: "secondary" }, { label: "Creator" }];
  if (hasDev) badges.push(kDevBadge);
  if (path === DEFAULT_PACKAGE_PATH) badges.push(kDefaultBadge);
  return badges;
}

export function libraryBadges(licenseType: string | null, path: string, hasDev: boolean): CardBadge[] {
  const badges: CardBadge[] = licenseType ? [{ label: licenseType }] : [];
  if (hasDev) badges.push(kDevBadge);
  if (path === DEFAULT_PACKAGE_PATH) badges.push(kDefaultBadge);
  return badges;
}
