// The generated picture of a user or organization without one: shapes and colours from a
// 32-bit FNV-1a hash of the entity id.
const kPalette = ["#6366f1", "#8b5cf6", "#ec4899", "#f59e0b", "#10b981"];

/** FNV-1a over the UTF-16 code units of the text. */
export function fnv1a32(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

export type AvatarPattern = {
  background: string;
  circle: { cx: number; cy: number; r: 14; fill: string; opacity: 0.8 };
  second:
    | { kind: "circle"; cx: number; cy: number; r: 9; fill: string; opacity: 0.7 }
    | { kind: "square"; x: 4; y: 4; size: 32; fill: string; opacity: 0.55; rotation: number };
};

export function avatarPattern(entityId: string, kind: "user" | "organization"): AvatarPattern {
  const h = fnv1a32(entityId);
  const cx = 12 + ((h >>> 3) % 16);
  const cy = 12 + ((h >>> 7) % 16);
  const secondColor = kPalette[(h >>> 10) % 5];
  return {
    background: kPalette[h % 5],
    circle: { cx, cy, r: 14, fill: kPalette[(h >>> 5) % 5], opacity: 0.8 },
    second:
      kind === "user"
        ? { kind: "circle", cx: 40 - cx, cy: 40 - cy, r: 9, fill: secondColor, opacity: 0.7 }
        : { kind: "square", x: 4, y: 4, size: 32, fill: secondColor, opacity: 0.55, rotation: h % 360 },
  };
}
