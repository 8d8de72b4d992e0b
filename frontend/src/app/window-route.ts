// Which root view a window shows, by its label.
export type RootView = "cropper" | "logs" | "main";

export function rootViewForLabel(label: string): RootView {
  if (label === "cropper") return "cropper";
  if (label === "logs") return "logs";
  return "main";
}
