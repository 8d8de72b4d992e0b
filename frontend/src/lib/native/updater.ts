// Loaded on first use: the self-update plugin's client. A check answers the offered update's
// metadata and a resource id; downloads report their progress through a bridge callback.
import { invokePlugin } from "./host";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

type UpdateMetadata = {
  rid: number;
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
};

type CallbackBridge = { transformCallback(callback: (value: unknown) => void, once: boolean): number };

function progressCallback(onEvent?: (event: DownloadEvent) => void): number | undefined {
  if (!onEvent) return undefined;
  const bridge = window.__BF_BRIDGE__ as unknown as CallbackBridge;
  // The plugin's messages arrive as bridge deliveries whose payload is the download event.
  return bridge.transformCallback((delivery) => {
    const event = (delivery as { payload?: DownloadEvent }).payload;
    if (event) onEvent(event);
  }, false);
}

export class Update {
  readonly rid: number;
  readonly version: string;
  readonly currentVersion: string;
  readonly date: string | null;
  readonly body: string | null;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.version = metadata.version;
    this.currentVersion = metadata.currentVersion;
    this.date = metadata.date ?? null;
    this.body = metadata.body ?? null;
  }

  download(onEvent?: (event: DownloadEvent) => void): Promise<unknown> {
    return invokePlugin("plugin:updater|download", { rid: this.rid, onEvent: progressCallback(onEvent) });
  }

  install(): Promise<unknown> {
    return invokePlugin("plugin:updater|install", { rid: this.rid });
  }

  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<unknown> {
    return invokePlugin("plugin:updater|download_and_install", {
      rid: this.rid,
      onEvent: progressCallback(onEvent),
    });
  }
}

export async function check(): Promise<Update | null> {
  const metadata = await invokePlugin<UpdateMetadata | null>("plugin:updater|check");
  return metadata ? new Update(metadata) : null;
}
