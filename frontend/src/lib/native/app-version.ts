// Loaded on first use: the application's version ("plugin:app|version").
import { invokePlugin } from "./host";

export function getVersion(): Promise<string> {
  return invokePlugin<string>("plugin:app|version");
}
