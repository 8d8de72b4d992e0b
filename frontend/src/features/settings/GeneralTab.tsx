// Settings > General: appearance, the application's switches, the launch tweak, the Claude Code
// and remote-control cards, documentation and diagnostics.
import { Button } from "../../components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/card";
import { Switch } from "../../components/ui/switch";
import { commands } from "../../lib/bindings";
import { openUrl } from "../../lib/native/host";
import { reportUiError } from "../../stores/report";
import { docsUrl } from "../../lib/site";
import { useSettingsStore } from "../../stores/settings";
import { ClaudeCodeCards } from "./ClaudeCodeCards";
import { RemoteApiCard } from "./RemoteApiCard";
import { Code, SettingRow } from "./SettingRow";

const kSyncIntervals: Array<{ seconds: number; label: string }> = [
  { seconds: 30, label: "30 seconds" },
  { seconds: 60, label: "1 minute" },
  { seconds: 300, label: "5 minutes" },
  { seconds: 0, label: "Manual only" },
];

export function GeneralTab() {
  const settings = useSettingsStore();
  return (
    <div className="flex flex-col gap-4">
      <Card>
        <CardHeader>
          <CardTitle>Appearance</CardTitle>
          <CardDescription>Customize the look and feel of Brackenfold Desktop</CardDescription>
        </CardHeader>
        <CardContent>
          <SettingRow
            title="Dark Mode"
            description="Use dark theme (always on for now)"
            control={<Switch aria-label="Dark Mode" checked disabled />}
          />
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Application Settings</CardTitle>
          <CardDescription>General application preferences</CardDescription>
        </CardHeader>
        <CardContent>
          <SettingRow
            title="Launch on Startup"
            description="Start Brackenfold Desktop when you log in"
            control={
              <Switch
                aria-label="Launch on Startup"
                checked={settings.launchOnStartup}
                onCheckedChange={() => void settings.toggle("launchOnStartup")}
              />
            }
          />
          <SettingRow
            title="Minimize to System Tray"
            description="Keep running in the background when closed"
            control={
              <Switch
                aria-label="Minimize to System Tray"
                checked={settings.minimizeToTray}
                onCheckedChange={() => void settings.toggle("minimizeToTray")}
              />
            }
          />
          <SettingRow
            title="Team Sync Interval"
            description="How often to check for team project updates"
            control={
              <select
                aria-label="Team Sync Interval"
                className="rounded-md border bg-background px-2 py-1 text-sm"
                value={settings.syncIntervalSeconds}
                onChange={(event) => settings.setSyncInterval(Number(event.target.value))}
              >
                {kSyncIntervals.map(({ seconds, label }) => (
                  <option key={seconds} value={seconds}>
                    {label}
                  </option>
                ))}
              </select>
            }
          />
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Houdini Launch</CardTitle>
          <CardDescription>Compatibility tweaks applied to every Houdini launch.</CardDescription>
        </CardHeader>
        <CardContent>
          <SettingRow
            title="Remote session compatibility"
            description={
              <>
                Inject <Code>HOUDINI_OCL_DEVICETYPE=GPU</Code> and <Code>HOUDINI_USE_HFS_OCL=0</Code> on launch. Prevents Houdini from
                hanging when started inside Parsec, RDP, or other remote-desktop sessions. A project that sets either variable
                explicitly takes precedence.
              </>
            }
            control={
              <Switch
                aria-label="Remote session compatibility"
                checked={settings.remoteSessionCompat}
                onCheckedChange={() => void settings.toggle("remoteSessionCompat")}
              />
            }
          />
        </CardContent>
      </Card>
      <ClaudeCodeCards />
      <RemoteApiCard />
      <Card>
        <CardHeader>
          <CardTitle>Help & Documentation</CardTitle>
          <CardDescription>Guides for projects, scripts, Claude Code plugins, and more.</CardDescription>
        </CardHeader>
        <CardContent>
          <Button variant="outline" onClick={() => openUrl(docsUrl).catch((e) => reportUiError("Failed to open docs", e))}>
            Open Documentation
          </Button>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Diagnostics</CardTitle>
          <CardDescription>Application logs are written to disk. Include the log file when reporting a bug.</CardDescription>
        </CardHeader>
        <CardContent>
          <Button
            variant="outline"
            onClick={() =>
              commands.openLogsDir().catch((e) => reportUiError("Failed to open logs folder", e, { action: null }))
            }
          >
            Open Logs Folder
          </Button>
        </CardContent>
      </Card>
    </div>
  );
}
