// The crop request of the main window and the cropper's encoding rules.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";
import { encodingFor, stripDataUrlPrefix } from "../../src/features/cropper/crop-encode";
import { cropFileName, requestCrop } from "../../src/features/cropper/crop-request";
import { useToastStore } from "../../src/stores/toast";

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge().answer("report_frontend_error", null).answer("cropper_open", null).install();
});
afterEach(() => {
  useToastStore.getState().dismiss();
  uninstallBridge();
});

const openedRequest = () => bridge.called("cropper_open")[0].args as { requestId: string; fileName: string; aspect: number; filePath: string };

describe("crop request", () => {
  test.each([
    ["C:\\Users\\ada\\Pictures\\banner.png", "banner.png"],
    ["/home/ada/shots/splash.webp", "splash.webp"],
    ["mixed/path\\name.jpg", "name.jpg"],
    ["/home/ada/folder/", "image.jpg"],
    ["", "image.jpg"],
  ])("file name of %j is %j", (path, name) => {
    expect(cropFileName(path)).toBe(name);
  });

  test("subscribes first, then opens with a fresh id and the default aspect", async () => {
    const pending = requestCrop("/img/banner.png");
    await flush();
    expect(bridge.listenerCount("cropper-result-event")).toBe(1);
    expect(bridge.listenerCount("cropper-error-event")).toBe(1);
    const args = openedRequest();
    expect(args).toMatchObject({ filePath: "/img/banner.png", fileName: "banner.png", aspect: 5 });
    expect(args.requestId).toMatch(/^[0-9a-f-]{36}$/);
    bridge.emit("cropper-result-event", { requestId: args.requestId, base64: "QUJD", fileName: "banner.png" });
    await expect(pending).resolves.toEqual({ base64: "QUJD", fileName: "banner.png" });
    expect(bridge.listenerCount("cropper-result-event")).toBe(0);
  });

  test("a result for another request does not settle it; nulls mean cancelled", async () => {
    const pending = requestCrop("/img/splash.jpg", { aspect: 16 / 9 });
    await flush();
    const { requestId, aspect } = openedRequest();
    expect(aspect).toBeCloseTo(16 / 9);
    let settled = false;
    void pending.then(() => (settled = true));
    bridge.emit("cropper-result-event", { requestId: "other", base64: "x", fileName: "y" });
    await flush();
    expect(settled).toBe(false);
    bridge.emit("cropper-result-event", { requestId, base64: null, fileName: null });
    await expect(pending).resolves.toBeNull();
  });

  test("an error event reports and keeps the request open until its result", async () => {
    const pending = requestCrop("/img/a.png");
    await flush();
    const { requestId } = openedRequest();
    bridge.emit("cropper-error-event", { requestId, message: "Image path not authorized for reading" });
    expect(useToastStore.getState().current).toMatchObject({
      type: "error",
      message: "Failed to crop image",
      description: "Image path not authorized for reading",
    });
    bridge.emit("cropper-result-event", { requestId, base64: null, fileName: null });
    await expect(pending).resolves.toBeNull();
  });

  test("a failing open rejects and drops both subscriptions", async () => {
    bridge.reject("cropper_open", { code: "internal_error", message: "Cropper window not found" });
    await expect(requestCrop("/img/a.png")).rejects.toMatchObject({ message: "Cropper window not found" });
    expect(bridge.listenerCount("cropper-result-event")).toBe(0);
    expect(bridge.listenerCount("cropper-error-event")).toBe(0);
  });
});

describe("encoding", () => {
  test.each([
    ["banner.PNG", "image/png"],
    ["a.webp", "image/webp"],
    ["photo.jpeg", "image/jpeg"],
    ["scan.tiff", "image/jpeg"],
    ["noextension", "image/jpeg"],
    ["archive.png.jpg", "image/jpeg"],
  ])("%s encodes as %s", (name, type) => {
    expect(encodingFor(name)).toBe(type);
  });
  test("the data URL prefix is dropped", () => {
    expect(stripDataUrlPrefix("data:image/png;base64,iVBOR")).toBe("iVBOR");
  });
});

test("request ids are version-4 UUIDs without crypto.randomUUID too", async () => {
  const { randomId } = await import("../../src/lib/random-id");
  const original = crypto.randomUUID;
  Object.defineProperty(crypto, "randomUUID", { value: undefined, configurable: true });
  try {
    const ids = new Set(Array.from({ length: 50 }, () => randomId()));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  } finally {
    Object.defineProperty(crypto, "randomUUID", { value: original, configurable: true });
  }
});
