// Settings > Notifications and Privacy & Security: stored preferences only.
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/card";
import { Switch } from "../../components/ui/switch";
import { useSettingsStore } from "../../stores/settings";
import { SettingRow } from "./SettingRow";

export function NotificationsTab() {
  const packageNotifications = useSettingsStore((s) => s.packageNotifications);
  const systemNotifications = useSettingsStore((s) => s.systemNotifications);
  const toggle = useSettingsStore((s) => s.toggle);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Notification Settings</CardTitle>
        <CardDescription>Control when and how you receive notifications</CardDescription>
      </CardHeader>
      <CardContent>
        <SettingRow
          title="Package Update Notifications"
          description="Get notified when package updates are available"
          control={
            <Switch
              aria-label="Package Update Notifications"
              checked={packageNotifications}
              onCheckedChange={() => void toggle("packageNotifications")}
            />
          }
        />
        <SettingRow
          title="System Notifications"
          description="Allow desktop notifications from Brackenfold"
          control={
            <Switch
              aria-label="System Notifications"
              checked={systemNotifications}
              onCheckedChange={() => void toggle("systemNotifications")}
            />
          }
        />
      </CardContent>
    </Card>
  );
}

export function PrivacyTab() {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Privacy & Security</CardTitle>
        <CardDescription>Manage your privacy preferences and security settings</CardDescription>
      </CardHeader>
      <CardContent>
        <SettingRow
          title="Anonymous Analytics"
          description="Help improve Brackenfold by sharing anonymous usage data"
          control={<Switch aria-label="Anonymous Analytics" checked={false} disabled />}
        />
        <SettingRow
          title="Crash Reports"
          description="Automatically send crash reports to help fix bugs"
          control={<Switch aria-label="Crash Reports" checked={false} disabled />}
        />
      </CardContent>
    </Card>
  );
}
