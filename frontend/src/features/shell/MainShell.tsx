// The signed-in main window: header, tabs, the active tab's view, status bar and dialogs.
import { lazy, Suspense, useEffect, useState } from "react";
import { AppHeader } from "./AppHeader";
import { MainTabs } from "./MainTabs";
import { StatusBar } from "./StatusBar";
import { TabPanelView } from "./TabPanelView";
import { tabsForScope } from "./tabs";
import { useGlobalRefresh } from "./use-global-refresh";
import { useTeamSync } from "./use-team-sync";
import { useSessionWatch } from "../sessions/use-session-watch";
import { useNavigationStore } from "../../stores/navigation";
import { useScopeStore } from "../../stores/scope";
import { useSessionsStore } from "../../stores/sessions";

// The settings load their code when first opened, and stay mounted from then on.
const SettingsDialog = lazy(() => import("../settings/SettingsDialog").then((m) => ({ default: m.SettingsDialog })));
// The update prompt never shows on the first screen: its code loads beside it.
const UpdatePromptDialog = lazy(() =>
  import("../update/UpdatePromptDialog").then((m) => ({ default: m.UpdatePromptDialog })),
);

export function MainShell() {
  const scope = useScopeStore((s) => s.scope);
  const organizations = useScopeStore((s) => s.organizations);
  const activeTab = useNavigationStore((s) => s.activeTab);
  const requestedTab = useNavigationStore((s) => s.requestedTab);
  const setActiveTab = useNavigationStore((s) => s.setActiveTab);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [settingsShown, setSettingsShown] = useState(false);
  const tabs = tabsForScope(scope);
  const { isSyncing, lastSyncAt } = useTeamSync(scope);
  const refresh = useGlobalRefresh();
  useSessionWatch();
  const sessionsNeedAttention = useSessionsStore((s) => s.ended.length > 0);

  useEffect(() => {
    if (!tabs.some((t) => t.id === activeTab)) setActiveTab("projects");
  }, [tabs, activeTab, setActiveTab]);

  // A remembered organization the user no longer belongs to falls back to the personal scope.
  useEffect(() => {
    if (scope.kind !== "organization" || organizations.length === 0) return;
    if (!organizations.some((o) => o.slug === scope.slug)) useScopeStore.getState().reset();
  }, [scope, organizations]);

  useEffect(() => {
    if (!requestedTab) return;
    setActiveTab(requestedTab);
    useNavigationStore.getState().clearNavigation();
  }, [requestedTab, setActiveTab]);

  const shown = tabs.some((t) => t.id === activeTab) ? activeTab : "projects";
  return (
    <div className="flex h-full flex-col">
      <AppHeader
        onOpenSettings={() => {
          setSettingsShown(true);
          setSettingsOpen(true);
        }}
      />
      <MainTabs
        tabs={tabs}
        active={shown}
        onSelect={setActiveTab}
        attention={sessionsNeedAttention ? ["sessions"] : []}
      />
      <div
        role="tabpanel"
        id={`${shown}-panel`}
        aria-labelledby={`${shown}-tab`}
        className="flex min-h-0 flex-1 flex-col overflow-hidden"
      >
        <TabPanelView tab={shown} />
      </div>
      <StatusBar
        scope={scope}
        isSyncRunning={isSyncing}
        lastSyncAt={lastSyncAt}
        onRefresh={() => void refresh()}
      />
      {settingsShown && (
        <Suspense fallback={null}>
          <SettingsDialog open={settingsOpen} onOpenChange={setSettingsOpen} />
        </Suspense>
      )}
      <Suspense fallback={null}>
        <UpdatePromptDialog />
      </Suspense>
    </div>
  );
}
