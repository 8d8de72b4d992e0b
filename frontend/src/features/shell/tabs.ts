// The main window's tab sets.
import type { Scope } from "../../stores/scope";
import type { MainTab } from "../../stores/navigation";

export type TabDef = { id: MainTab; label: string };

const kPersonalTabs: TabDef[] = [
  { id: "projects", label: "Projects" },
  { id: "packages", label: "Packages" },
  { id: "installed", label: "Installed" },
  { id: "sessions", label: "Sessions" },
];

const kOrganizationTabs: TabDef[] = [
  { id: "projects", label: "Projects" },
  { id: "teams", label: "Teams" },
  { id: "packages", label: "Packages" },
  { id: "installed", label: "Installed" },
  { id: "sessions", label: "Sessions" },
];

export function tabsForScope(scope: Scope): TabDef[] {
  return scope.kind === "organization" ? kOrganizationTabs : kPersonalTabs;
}

/** The tab a key press on a tab selects, or null when the key does nothing. */
export function tabForKey(tabs: TabDef[], current: MainTab, key: string): MainTab | null {
  const index = tabs.findIndex((t) => t.id === current);
  const last = tabs.length - 1;
  switch (key) {
    case "ArrowRight":
      return tabs[index >= last ? 0 : index + 1].id;
    case "ArrowLeft":
      return tabs[index <= 0 ? last : index - 1].id;
    case "Home":
      return tabs[0].id;
    case "End":
      return tabs[last].id;
    default:
      return null;
  }
}
