// Settings > General: the two Claude Code cards, switches of the settings store with native
// setters (optimistic, put back silently when the native side refuses).
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/card";
import { Switch } from "../../components/ui/switch";
import { useSettingsStore } from "../../stores/settings";
import { Code, SettingRow } from "./SettingRow";

export function ClaudeCodeCards() {
  const discovery = useSettingsStore((s) => s.claudePluginsDiscovery);
  const mcpPlugin = useSettingsStore((s) => s.claudeMcpPlugin);
  const detected = useSettingsStore((s) => s.claudeCodeDetected);
  const toggle = useSettingsStore((s) => s.toggle);
  return (
    <>
      <Card>
        <CardHeader>
          <CardTitle>Claude Code Integration</CardTitle>
          <CardDescription>
            When a project is prepared, aggregate plugin directories declared by its Houdini packages (via the{" "}
            <Code>BF_CLAUDE_PLUGINS</Code> env var) into a Claude Code marketplace at{" "}
            <Code>{"<project>/.claude-plugin/marketplace.json"}</Code>.
          </CardDescription>
        </CardHeader>
        <CardContent>
          <SettingRow
            title="Register marketplaces with Claude Code"
            description={
              <>
                Also add each prepared project's marketplace to <Code>~/.claude/plugins/known_marketplaces.json</Code>. Leave off to
                generate the file but register it manually with <Code>{"claude plugin marketplace add <project-dir>"}</Code>.
              </>
            }
            control={
              <Switch
                aria-label="Register marketplaces with Claude Code"
                checked={discovery}
                onCheckedChange={() => void toggle("claudePluginsDiscovery")}
              />
            }
          />
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Control Brackenfold from Claude Code</CardTitle>
          <CardDescription>
            Publishes a Brackenfold plugin to Claude Code so AI agents can drive this app — manage projects, packages, Houdini
            installs and sessions — through its local Remote Control API. The connection stays on your machine and uses the same
            bearer token shown below. The plugin also adds a <Code>zel-manifest</Code> skill that helps you write and migrate a
            package's <Code>zel.toml</Code>.
          </CardDescription>
        </CardHeader>
        <CardContent>
          <SettingRow
            title="Register Brackenfold plugin with Claude Code"
            description={
              <>
                Writes the plugin under <Code>~/.brackenfold/claude-desktop</Code>, registers its marketplace and pre-enables it. The
                first time, confirm it in Claude Code (<Code>/plugin</Code> → brackenfold-desktop). Turn off to remove it.
                {!detected && (
                  <span className="text-amber-500"> Claude Code not detected — this takes effect once it's installed.</span>
                )}
              </>
            }
            control={
              <Switch
                aria-label="Register Brackenfold plugin with Claude Code"
                checked={mcpPlugin}
                onCheckedChange={() => void toggle("claudeMcpPlugin")}
              />
            }
          />
        </CardContent>
      </Card>
    </>
  );
}
