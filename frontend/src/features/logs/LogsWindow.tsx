// The logs window: the application log, the dev-build console, and error reports.
import { useState } from "react";
import { AppLogView } from "./AppLogView";
import { DevBuildConsole } from "./DevBuildConsole";
import { parentFolder } from "./report-folder";
import { Alert } from "../../components/ui/alert";
import { Button } from "../../components/ui/button";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../../components/ui/tabs";
import { Tooltip } from "../../components/ui/tooltip";
import { commands } from "../../lib/bindings";
import { errorMessage } from "../../lib/errors";

type ReportState =
  | { kind: "idle" }
  | { kind: "saving" }
  | { kind: "saved"; path: string }
  | { kind: "error"; message: string };

export function LogsWindow() {
  const [tab, setTab] = useState("app");
  const [report, setReport] = useState<ReportState>({ kind: "idle" });

  const saveReport = async () => {
    setReport({ kind: "saving" });
    try {
      setReport({ kind: "saved", path: await commands.createErrorReport() });
    } catch (error) {
      setReport({ kind: "error", message: errorMessage(error, String(error)) });
    }
  };

  return (
    <div className="flex h-full flex-col bg-background text-foreground">
      <header className="flex shrink-0 items-center justify-between border-b border-white/10 px-4 py-2">
        <h1 className="text-sm font-semibold">Logs</h1>
        <div className="flex items-center gap-2">
          <Button variant="outline" size="sm" disabled={report.kind === "saving"} onClick={() => void saveReport()}>
            {report.kind === "saving" ? "Saving…" : "Save error report"}
          </Button>
          <Tooltip content="Coming soon — sending reports to Brackenfold isn't enabled yet.">
            <span tabIndex={0}>
              <Button variant="outline" size="sm" disabled>
                Send to Brackenfold
              </Button>
            </span>
          </Tooltip>
          <Button variant="ghost" size="sm" onClick={() => commands.logsClose().catch(() => undefined)}>
            Close
          </Button>
        </div>
      </header>
      {report.kind === "saved" && (
        <div className="px-4 pt-3">
          <Alert variant="success" title="Error report saved">
            <span className="break-all">{report.path}</span>
            <div>
              <Button
                variant="outline"
                size="sm"
                className="mt-2"
                onClick={() => commands.openPath(parentFolder(report.path)).catch(() => undefined)}
              >
                Show in folder
              </Button>
            </div>
          </Alert>
        </div>
      )}
      {report.kind === "error" && (
        <div className="px-4 pt-3">
          <Alert variant="error" title="Couldn't create error report">
            {report.message}
          </Alert>
        </div>
      )}
      <Tabs value={tab} onValueChange={setTab} className="flex min-h-0 flex-1 flex-col p-4">
        <TabsList className="self-start">
          <TabsTrigger value="app">App</TabsTrigger>
          <TabsTrigger value="build">Build</TabsTrigger>
        </TabsList>
        <TabsContent value="app" className="flex min-h-0 flex-1 flex-col data-[state=inactive]:hidden" forceMount>
          <AppLogView />
        </TabsContent>
        <TabsContent value="build" className="flex min-h-0 flex-1 flex-col data-[state=inactive]:hidden" forceMount>
          <DevBuildConsole onBuildRunning={() => setTab("build")} />
        </TabsContent>
      </Tabs>
    </div>
  );
}
