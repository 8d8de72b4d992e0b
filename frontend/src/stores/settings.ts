// The user's settings, persisted in the web view; the platform ones mirror native settings.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { commands } from "../lib/bindings";
import { isNativeHost } from "../lib/native/host";
import { reportUiError } from "./report";

export type Settings = {
  launchOnStartup: boolean;
  minimizeToTray: boolean;
  claudePluginsDiscovery: boolean;
  claudeMcpPlugin: boolean;
  claudeCodeDetected: boolean;
  remoteSessionCompat: boolean;
  packageNotifications: boolean;
  systemNotifications: boolean;
  analytics: boolean;
  crashReports: boolean;
  syncIntervalSeconds: number;
};

type BooleanKey = { [K in keyof Settings]: Settings[K] extends boolean ? K : never }[keyof Settings];

/** The settings whose change goes to the native side, with the setter it calls. */
export const PLATFORM_SETTING_SETTERS: Partial<Record<BooleanKey, (enabled: boolean) => Promise<unknown>>> = {
  launchOnStartup: (enabled) => commands.setAutostart(enabled),
  minimizeToTray: (enabled) => commands.setMinimizeToTray(enabled),
  claudePluginsDiscovery: (enabled) => commands.setClaudePluginsDiscovery(enabled),
  claudeMcpPlugin: (enabled) => commands.setClaudeMcpPlugin(enabled),
  remoteSessionCompat: (enabled) => commands.setRemoteSessionCompat(enabled),
};

type SettingsState = Settings & {
  toggle: (key: BooleanKey) => Promise<void>;
  setSyncInterval: (seconds: number) => void;
  initPlatformSettings: () => Promise<void>;
};

export const kDefaultSettings: Settings = {
  launchOnStartup: true,
  minimizeToTray: true,
  claudePluginsDiscovery: false,
  claudeMcpPlugin: true,
  claudeCodeDetected: false,
  remoteSessionCompat: true,
  packageNotifications: true,
  systemNotifications: true,
  analytics: false,
  crashReports: false,
  syncIntervalSeconds: 60,
};

export const useSettingsStore = create<SettingsState>()(
  persist(
    (set, get) => ({
      ...kDefaultSettings,
      toggle: async (key) => {
        const previous = get()[key];
        set({ [key]: !previous } as Partial<Settings>);
        const setter = PLATFORM_SETTING_SETTERS[key];
        if (!isNativeHost() || !setter) return;
        try {
          await setter(!previous);
        } catch {
          set({ [key]: previous } as Partial<Settings>);
        }
      },
      setSyncInterval: (seconds) => set({ syncIntervalSeconds: seconds }),
      initPlatformSettings: async () => {
        if (!isNativeHost()) return;
        try {
          const [
            launchOnStartup,
            minimizeToTray,
            claudePluginsDiscovery,
            claudeMcpPlugin,
            claudeCodeDetected,
            remoteSessionCompat,
          ] = await Promise.all([
            commands.getAutostart(),
            commands.getMinimizeToTray(),
            commands.getClaudePluginsDiscovery(),
            commands.getClaudeMcpPlugin(),
            commands.getClaudeCodeDetected(),
            commands.getRemoteSessionCompat(),
          ]);
          set({
            launchOnStartup,
            minimizeToTray,
            claudePluginsDiscovery,
            claudeMcpPlugin,
            claudeCodeDetected,
            remoteSessionCompat,
          });
        } catch (error) {
          reportUiError("Failed to sync platform settings", error);
        }
      },
    }),
    {
      name: "brackenfold-settings",
      version: 0,
      partialize: (state) => {
        const { claudeCodeDetected: _detected, ...persisted } = Object.fromEntries(
          Object.keys(kDefaultSettings).map((key) => [key, state[key as keyof Settings]]),
        ) as Settings;
        return persisted;
      },
    },
  ),
);
