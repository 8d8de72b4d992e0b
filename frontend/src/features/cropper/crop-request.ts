// The main window's side of a crop: ask the native side to show the cropper window with a
// file, then wait for the cropper's answer carrying the same request id.
import { commands, events, type UnlistenFn } from "../../lib/bindings";
import { randomId } from "../../lib/random-id";
import { reportUiError } from "../../stores/report";

export type CropResult = { base64: string; fileName: string };

export const kDefaultAspect = 5;

/** The last segment of a path (split at slashes and backslashes), or "image.jpg". */
export function cropFileName(filePath: string): string {
  const segments = filePath.split(/[\\/]/);
  const last = segments[segments.length - 1];
  return last === "" ? "image.jpg" : last;
}

export async function requestCrop(
  filePath: string,
  options: { aspect?: number } = {},
): Promise<CropResult | null> {
  const requestId = randomId();
  const fileName = cropFileName(filePath);
  const aspect = options.aspect ?? kDefaultAspect;
  const unlisteners: UnlistenFn[] = [];
  const dropAll = () => {
    for (const unlisten of unlisteners.splice(0)) unlisten().catch(() => undefined);
  };

  let settle!: (value: CropResult | null) => void;
  const result = new Promise<CropResult | null>((resolve) => {
    settle = resolve;
  });
  try {
    unlisteners.push(
      await events.cropperResultEvent.listen((e) => {
        if (e.payload?.requestId !== requestId) return;
        dropAll();
        const { base64, fileName: name } = e.payload;
        settle(base64 && name ? { base64, fileName: name } : null);
      }),
    );
    unlisteners.push(
      await events.cropperErrorEvent.listen((e) => {
        if (e.payload?.requestId !== requestId) return;
        // The request stays open: the cropper always follows with a result.
        reportUiError("Failed to crop image", e.payload.message, { description: e.payload.message });
      }),
    );
    await commands.cropperOpen(requestId, filePath, fileName, aspect);
  } catch (error) {
    dropAll();
    throw error;
  }
  return result;
}
