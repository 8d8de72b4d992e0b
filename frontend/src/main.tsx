// Every window loads this page; its label decides the root view.
// First, so that the main window's first reads go out before the rest is evaluated.
import "./app/early-reads";
import { StrictMode, lazy, Suspense, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import "./styles/index.css";
import { rootViewForLabel } from "./app/window-route";
import { MainWindowApp } from "./app/MainWindowApp";
import { mountOverSnapshot, snapshotPaint } from "./app/snapshot-takeover";
import { beginMainWindowStartup } from "./app/use-main-window-startup";
import { currentWindowLabel } from "./lib/native/host";

// The secondary windows load their views (the terminal, the crop component) on their own, so
// that the main window never parses them.
const kViews: Record<ReturnType<typeof rootViewForLabel>, ComponentType> = {
  cropper: lazy(() => import("./features/cropper/CropperWindow").then((m) => ({ default: m.CropperWindow }))),
  logs: lazy(() => import("./features/logs/LogsWindow").then((m) => ({ default: m.LogsWindow }))),
  main: MainWindowApp,
};

const view = rootViewForLabel(currentWindowLabel());
if (view === "main") beginMainWindowStartup();
const View = kViews[view];
// The shell snapshot the page may have painted stays until the window's settled screen replaces it.
mountOverSnapshot(view === "main" ? snapshotPaint() : null, () =>
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <Suspense fallback={null}>
        <View />
      </Suspense>
    </StrictMode>,
  ),
);
