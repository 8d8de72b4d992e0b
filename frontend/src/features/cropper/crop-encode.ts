// Turns the chosen area of a picture into base64 image bytes, in the file's own format.
export type CropArea = { x: number; y: number; width: number; height: number };

/** The encoding a file name asks for: png and webp by extension, else JPEG. */
export function encodingFor(fileName: string): "image/png" | "image/webp" | "image/jpeg" {
  const dot = fileName.lastIndexOf(".");
  const extension = dot >= 0 ? fileName.slice(dot + 1).toLowerCase() : "";
  if (extension === "png") return "image/png";
  if (extension === "webp") return "image/webp";
  return "image/jpeg";
}

/** The data of a data URL, without its "data:...;base64," prefix. */
export function stripDataUrlPrefix(dataUrl: string): string {
  const comma = dataUrl.indexOf(",");
  return comma >= 0 ? dataUrl.slice(comma + 1) : dataUrl;
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("Failed to load image into canvas"));
    image.src = src;
  });
}

export async function cropToBase64(pictureUrl: string, area: CropArea, fileName: string): Promise<string> {
  const image = await loadImage(pictureUrl);
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(area.width);
  canvas.height = Math.round(area.height);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas 2D context unavailable");
  context.drawImage(image, area.x, area.y, area.width, area.height, 0, 0, area.width, area.height);
  return stripDataUrlPrefix(canvas.toDataURL(encodingFor(fileName), 0.92));
}
