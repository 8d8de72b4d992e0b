// The cropper window: waits for an open event, shows the picture under a crop frame of the
// asked aspect, and answers every request with exactly one result event.
import { useCallback, useEffect, useRef, useState } from "react";
import Cropper from "react-easy-crop";
import "react-easy-crop/react-easy-crop.css";
import { cropToBase64, type CropArea } from "./crop-encode";
import { kDefaultAspect } from "./crop-request";
import { Button } from "../../components/ui/button";
import { Spinner } from "../../components/ui/spinner";
import { commands, events } from "../../lib/bindings";
import { errorMessage } from "../../lib/errors";
import { isNativeHost } from "../../lib/native/host";

export const kSliderMaxZoom = 4;
export const kGestureMaxZoom = 3;

export function CropperWindow() {
  const [image, setImage] = useState<string | null>(null);
  const [fileName, setFileName] = useState<string | null>(null);
  const [aspect, setAspect] = useState(kDefaultAspect);
  const [zoom, setZoom] = useState(1);
  const [crop, setCrop] = useState({ x: 0, y: 0 });
  const [area, setArea] = useState<CropArea | null>(null);
  const [loading, setLoading] = useState(false);
  const [saving, setSaving] = useState(false);
  const requestRef = useRef<string | null>(null);

  const closeWindow = () => {
    if (isNativeHost()) commands.cropperClose().catch(() => undefined);
  };
  const clear = () => {
    requestRef.current = null;
    setImage(null);
    setSaving(false);
  };

  const failRequest = useCallback(async (message: string) => {
    const requestId = requestRef.current;
    if (requestId !== null) {
      await events.cropperErrorEvent.emit({ requestId, message }).catch(() => undefined);
      await events.cropperResultEvent.emit({ requestId, base64: null, fileName: null }).catch(() => undefined);
    }
    clear();
    closeWindow();
  }, []);

  const cancelCurrent = () => {
    const requestId = requestRef.current;
    if (requestId === null) return;
    events.cropperResultEvent.emit({ requestId, base64: null, fileName: null }).catch(() => undefined);
    requestRef.current = null;
  };

  useEffect(() => {
    document.documentElement.classList.add("dark");
    if (!isNativeHost()) return;
    let unlisten: (() => Promise<unknown>) | null = null;
    let alive = true;
    events.cropperOpenEvent
      .listen(async (e) => {
        const payload = e.payload;
        if (!payload) return;
        setFileName(payload.fileName);
        setAspect(payload.aspect ? payload.aspect : kDefaultAspect);
        setZoom(1);
        setCrop({ x: 0, y: 0 });
        setArea(null);
        setSaving(false);
        setLoading(true);
        setImage(null);
        requestRef.current = payload.requestId;
        try {
          const dataUrl = await commands.readImageAsDataUrl(payload.filePath);
          if (requestRef.current !== payload.requestId) return;
          setImage(dataUrl);
          setLoading(false);
        } catch (error) {
          if (requestRef.current !== payload.requestId) return;
          setLoading(false);
          await failRequest(typeof error === "string" ? error : errorMessage(error, "Failed to load image"));
        }
      })
      .then((u) => {
        if (alive) unlisten = u;
        else u().catch(() => undefined);
      })
      .catch(() => undefined);
    // However the window gets hidden (its frame's close included), a request still open ends
    // as cancelled, so the main window's request always settles.
    const onHidden = () => {
      if (document.visibilityState === "hidden") {
        cancelCurrent();
        setImage(null);
      }
    };
    document.addEventListener("visibilitychange", onHidden);
    return () => {
      alive = false;
      unlisten?.().catch(() => undefined);
      document.removeEventListener("visibilitychange", onHidden);
    };
  }, [failRequest]);

  const onCancel = () => {
    events.cropperResultEvent
      .emit({ requestId: requestRef.current ?? "", base64: null, fileName: null })
      .catch(() => undefined);
    clear();
    closeWindow();
  };

  const onSave = async () => {
    const requestId = requestRef.current;
    if (!image || !area || requestId === null || !fileName) return;
    setSaving(true);
    try {
      const base64 = await cropToBase64(image, area, fileName);
      await events.cropperResultEvent.emit({ requestId, base64, fileName });
      clear();
      closeWindow();
    } catch (error) {
      await failRequest(errorMessage(error, "Failed to crop image"));
    }
  };

  return (
    <div className="flex h-full flex-col">
      <div className="relative min-h-0 flex-1 bg-black/40">
        {loading ? (
          <div className="flex h-full items-center justify-center">
            <Spinner size="lg" label="Loading image…" />
          </div>
        ) : image ? (
          <Cropper
            image={image}
            crop={crop}
            zoom={zoom}
            aspect={aspect}
            minZoom={1}
            maxZoom={kGestureMaxZoom}
            objectFit="contain"
            showGrid
            onCropChange={setCrop}
            onZoomChange={setZoom}
            onCropComplete={(_, pixels) => setArea(pixels)}
          />
        ) : (
          <div className="flex h-full items-center justify-center text-sm text-muted-foreground">Waiting for image…</div>
        )}
      </div>
      <div className="flex shrink-0 items-center gap-3 border-t bg-card px-4 py-3">
        <label className="flex flex-1 items-center gap-3 text-sm">
          Zoom
          <input
            type="range"
            min={1}
            max={kSliderMaxZoom}
            step={0.05}
            value={zoom}
            disabled={!image}
            onChange={(e) => setZoom(Number(e.target.value))}
            className="flex-1 accent-primary"
          />
        </label>
        <Button variant="ghost" disabled={saving} onClick={onCancel}>
          Cancel
        </Button>
        <Button disabled={!image || !area || saving} onClick={() => void onSave()}>
          {saving ? "Uploading…" : "Save banner"}
        </Button>
      </div>
    </div>
  );
}
