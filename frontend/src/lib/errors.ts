// Reading the failures that commands reject with: the AppError object of the native side, a
// thrown Error, or whatever else a promise was rejected with.
import type { AppError } from "./bindings";

const kFallback = "An unexpected error occurred";

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

/** The message of an error, the value itself when it is text, else the fallback. */
export function errorMessage(value: unknown, fallback: string = kFallback): string {
  if (value instanceof Error) return value.message;
  if (typeof value === "string") return value;
  if (isObject(value) && typeof value.message === "string") return value.message;
  return fallback;
}

/** True for an object shaped like an AppError: a text `code` and a `message`. */
export function isAppError(value: unknown): value is AppError {
  return isObject(value) && typeof value.code === "string" && "message" in value;
}

type DetailsOf<K extends string> = Extract<NonNullable<AppError["details"]>, { kind: K }>;

/** The `details` of an AppError when they carry the given kind, else undefined. */
export function appErrorDetails<K extends string>(value: unknown, kind: K): DetailsOf<K> | undefined {
  if (!isAppError(value)) return undefined;
  const details = (value as { details?: unknown }).details;
  if (isObject(details) && details.kind === kind) return details as DetailsOf<K>;
  return undefined;
}
