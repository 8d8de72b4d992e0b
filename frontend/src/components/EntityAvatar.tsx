// A user's or organization's picture, or the pattern generated from its id.
import { avatarPattern } from "../lib/avatar-pattern";
import { cn } from "./ui/cn";
import { webUrlOrNull } from "../lib/web-url";

export function EntityAvatar({
  entityId,
  pictureUrl,
  kind = "user",
  size = 20,
  className,
}: {
  entityId: string;
  pictureUrl?: string | null;
  kind?: "user" | "organization";
  size?: number;
  className?: string;
}) {
  const shape = kind === "user" ? "rounded-full" : "rounded-md";
  const picture = webUrlOrNull(pictureUrl);
  if (picture) {
    return (
      <img
        src={picture}
        alt=""
        width={size}
        height={size}
        className={cn(shape, "object-cover", className)}
        style={{ width: size, height: size }}
      />
    );
  }
  const p = avatarPattern(entityId, kind);
  return (
    <svg
      viewBox="0 0 40 40"
      width={size}
      height={size}
      aria-hidden="true"
      className={cn(shape, "shrink-0 overflow-hidden", className)}
    >
      <rect width="40" height="40" fill={p.background} />
      <circle cx={p.circle.cx} cy={p.circle.cy} r={p.circle.r} fill={p.circle.fill} opacity={p.circle.opacity} />
      {p.second.kind === "circle" ? (
        <circle cx={p.second.cx} cy={p.second.cy} r={p.second.r} fill={p.second.fill} opacity={p.second.opacity} />
      ) : (
        <rect
          x={p.second.x}
          y={p.second.y}
          width={p.second.size}
          height={p.second.size}
          fill={p.second.fill}
          opacity={p.second.opacity}
          transform={`rotate(${p.second.rotation} 20 20)`}
        />
      )}
    </svg>
  );
}
