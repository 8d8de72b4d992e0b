// Loaded on first use: ends this process and starts the application again.
import { invokePlugin } from "./host";

export function relaunch(): Promise<unknown> {
  return invokePlugin("plugin:process|restart");
}
