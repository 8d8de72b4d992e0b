// The view of the active main tab. The Projects tab is the one a start shows; the others load
// their code when first opened.
import { lazy, Suspense } from "react";
import type { MainTab } from "../../stores/navigation";
import { ProjectsView } from "../projects/ProjectsView";

const InstalledView = lazy(() => import("../installed/InstalledView").then((m) => ({ default: m.InstalledView })));
const PackagesView = lazy(() => import("../packages/PackagesView").then((m) => ({ default: m.PackagesView })));
const SessionsView = lazy(() => import("../sessions/SessionsView").then((m) => ({ default: m.SessionsView })));
const TeamsView = lazy(() => import("../teams/TeamsView").then((m) => ({ default: m.TeamsView })));

function ActiveView({ tab }: { tab: MainTab }) {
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

export function TabPanelView({ tab }: { tab: MainTab }) {
  return (
    <Suspense fallback={null}>
      <ActiveView tab={tab} />
    </Suspense>
  );
}
