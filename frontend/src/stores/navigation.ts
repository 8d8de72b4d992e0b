// The main window's navigation: the active tab, a tab requested from elsewhere, and the nonce
// that open editors watch to reload after "refresh all".
import { create } from "zustand";
import { persist } from "zustand/middleware";

export type MainTab = "projects" | "teams" | "packages" | "installed" | "sessions";

type NavigationState = {
  activeTab: MainTab;
  requestedTab: MainTab | null;
  /** The project a navigation asked for; the Projects view reads it. */
  requestedProjectId: string | null;
  globalRefreshNonce: number;
  setActiveTab: (tab: MainTab) => void;
  navigateToProject: (projectId: string) => void;
  clearNavigation: () => void;
  signalGlobalRefresh: () => void;
};

export const useNavigationStore = create<NavigationState>()(
  persist(
    (set) => ({
      activeTab: "projects",
      requestedTab: null,
      requestedProjectId: null,
      globalRefreshNonce: 0,
      setActiveTab: (tab) => set({ activeTab: tab }),
      navigateToProject: (projectId) =>
        set({ requestedTab: "projects", requestedProjectId: projectId }),
      clearNavigation: () => set({ requestedTab: null }),
      signalGlobalRefresh: () =>
        set((state) => ({ globalRefreshNonce: state.globalRefreshNonce + 1 })),
    }),
    {
      name: "brackenfold-navigation",
      version: 1,
      partialize: (state) => ({ activeTab: state.activeTab }),
    },
  ),
);
