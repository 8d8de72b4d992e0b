// Reading the failures that commands reject with: the AppError object of the native side, a
// thrown Error, or whatever else a promise was rejected with.
import type { AppError } from "./bindings";

const kFallback = "An unexpected error occurred";

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

function nonBlank(value: unknown): value is string {
  return typeof value === "string" && value.trim() !== "";
}

/**
 * A command's error carries a failed cloud answer's body as it came, often the service's JSON
 * error envelope; the user reads the service's own words from it ({"error": text},
 * {"error": {"message": text}} or {"message": text}). Any other text is kept as it is.
 */
export function serviceReplyText(message: string): string {
  if (!message.trimStart().startsWith("{")) return message;
  let body: unknown;
  try {
    body = JSON.parse(message);
  } catch {
    return message;
  }
  if (!isObject(body)) return message;
  if (nonBlank(body.error)) return body.error;
  if (isObject(body.error) && nonBlank(body.error.message)) return body.error.message;
  if (nonBlank(body.message)) return body.message;
  return message;
}

/** The message of an error, the value itself when it is text, else the fallback. */
export function errorMessage(value: unknown, fallback: string = kFallback): string {
  if (value instanceof Error) return value.message;
  if (typeof value === "string") return value;
  if (isAppError(value) && typeof value.message === "string") return serviceReplyText(value.message);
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
