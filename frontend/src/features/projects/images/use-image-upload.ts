// Adding an image to a project field: picked from a file dialog and cropped in the cropper
// window, then uploaded as the crop's bytes; or a file dropped on the field, uploaded by path.
import { useCallback, useRef, useState, type DragEvent } from "react";
import { requestCrop } from "../../cropper/crop-request";
import { invokePlugin } from "../../../lib/native/host";
import { reportUiError } from "../../../stores/report";
import { IMAGE_EXTENSIONS } from "./project-image";

export type ImageUploadOptions = {
  label: "banner" | "splash";
  uploadPath: (filePath: string) => Promise<string>;
  uploadBytes: (fileName: string, base64Bytes: string) => Promise<string>;
  aspect?: number;
  onUploaded: (url: string) => void;
};

async function pickImageFile(): Promise<string | null> {
  const picked = await invokePlugin<string | string[] | null>("plugin:dialog|open", {
    options: { multiple: false, directory: false, filters: [{ name: "Images", extensions: IMAGE_EXTENSIONS }] },
  });
  return Array.isArray(picked) ? (picked[0] ?? null) : picked;
}

export function useImageUpload(options: ImageUploadOptions) {
  const [isUploading, setUploading] = useState(false);
  const [isDraggingOver, setDraggingOver] = useState(false);
  const dropActiveRef = useRef(false);
  const latest = useRef(options);
  latest.current = options;

  const run = useCallback(async (upload: () => Promise<string | null>) => {
    const { label, onUploaded } = latest.current;
    setUploading(true);
    try {
      const url = await upload();
      if (url) onUploaded(url);
    } catch (error) {
      reportUiError(`Failed to upload ${label} image`, error);
    } finally {
      setUploading(false);
    }
  }, []);

  const handlePick = useCallback(async () => {
    let path: string | null;
    try {
      path = await pickImageFile();
    } catch (error) {
      reportUiError(`Failed to upload ${latest.current.label} image`, error);
      return;
    }
    if (!path) return;
    let crop;
    try {
      crop = await requestCrop(path, { aspect: latest.current.aspect });
    } catch (error) {
      reportUiError(`Failed to upload ${latest.current.label} image`, error);
      return;
    }
    if (!crop) return;
    const { fileName, base64 } = crop;
    await run(() => latest.current.uploadBytes(fileName, base64));
  }, [run]);

  const handleDrop = useCallback((path: string) => run(() => latest.current.uploadPath(path)), [run]);

  const clearDragging = useCallback(() => {
    dropActiveRef.current = false;
    setDraggingOver(false);
  }, []);

  const dragHandlers = {
    onDragEnter: (event: DragEvent) => {
      event.preventDefault();
      dropActiveRef.current = true;
      setDraggingOver(true);
    },
    onDragOver: (event: DragEvent) => event.preventDefault(),
    onDragLeave: (event: DragEvent) => {
      const next = event.relatedTarget as Node | null;
      if (next && (event.currentTarget as Node).contains(next)) return;
      clearDragging();
    },
    onDrop: (event: DragEvent) => event.preventDefault(),
  };

  return { isUploading, isDraggingOver, dropActiveRef, handlePick, handleDrop, clearDragging, dragHandlers };
}
