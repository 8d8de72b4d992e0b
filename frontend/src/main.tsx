// Every window loads this page; its label decides the root view.
import { StrictMode, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import "./styles/index.css";
import { rootViewForLabel } from "./app/window-route";
import { MainWindowApp } from "./app/MainWindowApp";
import { CropperWindow } from "./features/cropper/CropperWindow";
import { LogsWindow } from "./features/logs/LogsWindow";
import { TooltipProvider } from "./components/ui/tooltip";
import { currentWindowLabel } from "./lib/native/host";

const kViews: Record<ReturnType<typeof rootViewForLabel>, ComponentType> = {
  cropper: CropperWindow,
  logs: LogsWindow,
  main: MainWindowApp,
};

const View = kViews[rootViewForLabel(currentWindowLabel())];
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <TooltipProvider>
      <View />
    </TooltipProvider>
  </StrictMode>,
);
