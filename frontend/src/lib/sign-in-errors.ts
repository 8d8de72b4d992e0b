// The sign-in screen's texts for the codes of an "o-auth-error".
import type { OAuthError } from "./bindings";

const kTexts: Record<string, string> = {
  PROVIDER_DENIED: "Sign-in was cancelled.",
  PROVIDER_ERROR: "The identity provider returned an error. Please try again.",
  INVALID_STATE: "This sign-in link is no longer valid. Please try again.",
  STATE_EXPIRED: "Your sign-in session expired. Please try again.",
  AUTH_FAILED: "Could not complete sign-in. Please try again.",
  ACCOUNT_LINK_CONFLICT: "This email is already linked to a different sign-in method.",
  EMAIL_UNVERIFIED: "Please verify your email with your sign-in provider before continuing.",
  VALIDATION_ERROR:
    "Sign-in request was rejected by the server. Please update the desktop app and try again.",
  RATE_LIMITED: "Too many sign-in attempts. Please wait a moment and try again.",
  INTERNAL: "An unexpected error occurred during sign-in. Please try again.",
};

export function signInErrorText(error: Partial<OAuthError> | null | undefined): string {
  const code = String(error?.code ?? "");
  const known = kTexts[code.toUpperCase()];
  if (known !== undefined && Object.hasOwn(kTexts, code.toUpperCase())) return known;
  const description = String(error?.description ?? "").trim();
  return description !== "" ? description : `Sign-in failed (${code}).`;
}
