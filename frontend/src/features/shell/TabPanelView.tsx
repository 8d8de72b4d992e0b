// The view of the active main tab.
import type { MainTab } from "../../stores/navigation";
import { InstalledView } from "../installed/InstalledView";
import { PackagesView } from "../packages/PackagesView";
import { ProjectsView } from "../projects/ProjectsView";
import { SessionsView } from "../sessions/SessionsView";
import { TeamsView } from "../teams/TeamsView";

export function TabPanelView({ tab }: { tab: MainTab }) {
  switch (tab) {
    case "installed":
      return <InstalledView />;
    case "projects":
      return <ProjectsView />;
    case "teams":
      return <TeamsView />;
    case "sessions":
      return <SessionsView />;
    case "packages":
      return <PackagesView />;
  }
}
