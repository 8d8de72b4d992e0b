// The view of the active main tab. The tab views come with their own screens; until a view is
// there its tab says so plainly.
import { HardDrive, LayoutGrid, MonitorPlay, Package, Users } from "lucide-react";
import { EmptyState } from "../../components/ui/empty-state";
import type { MainTab } from "../../stores/navigation";
import { InstalledView } from "../installed/InstalledView";
import { PackagesView } from "../packages/PackagesView";
import { ProjectsView } from "../projects/ProjectsView";
import { TeamsView } from "../teams/TeamsView";
import { SessionsView } from "../sessions/SessionsView";

const kPlaceholders: Record<MainTab, { icon: typeof Package; title: string }> = {
  projects: { icon: LayoutGrid, title: "Projects" },
  teams: { icon: Users, title: "Teams" },
  packages: { icon: Package, title: "Packages" },
  installed: { icon: HardDrive, title: "Installed" },
  sessions: { icon: MonitorPlay, title: "Sessions" },
};

export function TabPanelView({ tab }: { tab: MainTab }) {
  if (tab === "installed") return <InstalledView />;
  if (tab === "projects") return <ProjectsView />;
  if (tab === "teams") return <TeamsView />;
  if (tab === "sessions") return <SessionsView />;
  if (tab === "packages") return <PackagesView />;
  const { icon: Icon, title } = kPlaceholders[tab];
  return (
    <EmptyState
      icon={<Icon className="size-7 text-muted-foreground" aria-hidden="true" />}
      title={title}
      description="This view is not available in this build yet."
    />
  );
}
