// Pure rules of the foundation: routing, times, sign-in texts, avatars, notices.
import { describe, expect, test } from "vitest";
import { rootViewForLabel } from "../../src/app/window-route";
import { cacheReconciledNotice, packagesMissingNotice } from "../../src/app/startup-notices";
import { avatarPattern, fnv1a32 } from "../../src/lib/avatar-pattern";
import { appErrorDetails, errorMessage, isAppError } from "../../src/lib/errors";
import { formatRelativeTime } from "../../src/lib/relative-time";
import { signInErrorText } from "../../src/lib/sign-in-errors";
import { tabForKey, tabsForScope } from "../../src/features/shell/tabs";
import { progressPercent } from "../../src/components/ui/progress";
import { webUrlOrNull } from "../../src/lib/web-url";

describe("routing by window label", () => {
  test.each([
    ["cropper", "cropper"],
    ["logs", "logs"],
    ["main", "main"],
    ["settings", "main"],
    ["", "main"],
    ["Logs", "main"],
  ])("%j shows %s", (label, view) => {
    expect(rootViewForLabel(label)).toBe(view);
  });
});

describe("relative time", () => {
  const now = Date.parse("2024-05-10T12:00:00Z");
  const ago = (minutes: number) => new Date(now - minutes * 60000);
  test.each([
    [0.5, "Just now"],
    [1, "1m ago"],
    [59, "59m ago"],
    [90, "1h ago"],
    [23 * 60 + 59, "23h ago"],
    [30 * 60, "Yesterday"],
    [50 * 60, "2d ago"],
  ])("%d minutes ago reads %s", (minutes, text) => {
    expect(formatRelativeTime(ago(minutes), now)).toBe(text);
  });
  test("takes ISO text", () => {
    expect(formatRelativeTime("2024-05-10T11:55:00Z", now)).toBe("5m ago");
  });
});

describe("sign-in error texts", () => {
  test.each([
    ["rate_limited", null, "Too many sign-in attempts. Please wait a moment and try again."],
    ["PROVIDER_DENIED", "ignored", "Sign-in was cancelled."],
    ["Internal", null, "An unexpected error occurred during sign-in. Please try again."],
    ["weird_code", "  The account is locked.  ", "The account is locked."],
    ["weird_code", "", "Sign-in failed (weird_code)."],
    ["constructor", null, "Sign-in failed (constructor)."],
  ])("%s with %j", (code, description, text) => {
    expect(signInErrorText({ code, description })).toBe(text);
  });
});

describe("error helpers", () => {
  const appError = { code: "network_error", message: "offline", status: null, details: null };
  test.each([
    [appError, "offline"],
    [new Error("boom"), "boom"],
    ["plain text", "plain text"],
    [{ message: "object message" }, "object message"],
    [42, "An unexpected error occurred"],
    [null, "An unexpected error occurred"],
    // A failed cloud answer's body reaches the page as the service sent it: its own words show.
    [{ ...appError, code: "api_error", message: '{"error":"no such build"}' }, "no such build"],
    [{ ...appError, code: "api_error", message: '{"error":{"code":"NOT_FOUND","message":"No such team"}}' }, "No such team"],
    [{ ...appError, code: "api_error", message: '{"message":"Slow down"}' }, "Slow down"],
    [{ ...appError, code: "api_error", message: '{"error":{"code":"X","message":"  "}}' }, '{"error":{"code":"X","message":"  "}}'],
    [{ ...appError, code: "api_error", message: "{not json" }, "{not json"],
    [{ ...appError, code: "api_error", message: "[1,2]" }, "[1,2]"],
  ])("errorMessage(%j)", (value, text) => {
    expect(errorMessage(value)).toBe(text);
  });
  test("isAppError wants a text code and a message", () => {
    expect(isAppError(appError)).toBe(true);
    expect(isAppError({ code: 5, message: "x" })).toBe(false);
    expect(isAppError({ code: "x" })).toBe(false);
    expect(isAppError("Command x not found")).toBe(false);
  });
  test("appErrorDetails matches the kind", () => {
    const error = { ...appError, details: { kind: "sidefx_not_linked", reauth: true } };
    expect(appErrorDetails(error, "sidefx_not_linked")).toEqual({ kind: "sidefx_not_linked", reauth: true });
    expect(appErrorDetails(error, "payload_too_large")).toBeUndefined();
    expect(appErrorDetails({ details: { kind: "sidefx_not_linked" } }, "sidefx_not_linked")).toBeUndefined();
  });
});

describe("service addresses shown as pictures or links", () => {
  test.each([
    ["https://cdn.example.com/a.png", true],
    ["HTTP://cdn.example.com/a.png", true],
    ["javascript:alert(1)", false],
    [" javascript:alert(1)", false],
    ["data:image/svg+xml,<svg/>", false],
    ["file:///etc/passwd", false],
    ["//cdn.example.com/a.png", false],
    ["https://cdn.example.com/a\n.png", false],
    ["", false],
    [null, false],
  ])("%j kept: %s", (url, kept) => {
    expect(webUrlOrNull(url)).toBe(kept ? url : null);
  });
});

describe("avatar pattern", () => {
  test("FNV-1a over UTF-16 code units", () => {
    expect(fnv1a32("")).toBe(2166136261);
    expect(fnv1a32("a")).toBe(0xe40c292c);
    expect(fnv1a32("foobar")).toBe(0xbf9cf968);
  });
  test("shapes follow the hash", () => {
    const h = fnv1a32("u-1");
    const user = avatarPattern("u-1", "user");
    const palette = ["#6366f1", "#8b5cf6", "#ec4899", "#f59e0b", "#10b981"];
    expect(user.background).toBe(palette[h % 5]);
    expect(user.circle.cx).toBe(12 + ((h >>> 3) % 16));
    expect(user.second).toMatchObject({ kind: "circle", cx: 40 - user.circle.cx, cy: 40 - user.circle.cy, r: 9 });
    const org = avatarPattern("u-1", "organization");
    expect(org.second).toMatchObject({ kind: "square", rotation: h % 360, fill: palette[(h >>> 10) % 5] });
  });
});

describe("main tabs", () => {
  const personal = tabsForScope({ kind: "personal" });
  test("tab sets by scope", () => {
    expect(personal.map((t) => t.label)).toEqual(["Projects", "Packages", "Installed", "Sessions"]);
    expect(tabsForScope({ kind: "organization", slug: "x" }).map((t) => t.id)).toEqual([
      "projects",
      "teams",
      "packages",
      "installed",
      "sessions",
    ]);
  });
  test.each([
    ["projects", "ArrowRight", "packages"],
    ["sessions", "ArrowRight", "projects"],
    ["projects", "ArrowLeft", "sessions"],
    ["installed", "Home", "projects"],
    ["packages", "End", "sessions"],
    ["packages", "Enter", null],
  ] as const)("%s + %s", (from, key, to) => {
    expect(tabForKey(personal, from, key)).toBe(to);
  });
});

describe("start-up notices", () => {
  test("packages missing", () => {
    expect(packagesMissingNotice({ projectId: "p", name: "Ocean", packageCount: 1 })).toEqual({
      type: "warning",
      message: '"Ocean" launched without its packages',
      description:
        "1 package could not be installed (ZEL cache may have been deleted). Click Install on the project to restore them.",
    });
    expect(packagesMissingNotice({ projectId: "p", name: "Ocean", packageCount: 3 })?.description).toMatch(
      /^3 packages could not/,
    );
    expect(packagesMissingNotice(null)).toBeNull();
  });
  test("cache reconciled", () => {
    expect(cacheReconciledNotice({ teamProjectsReset: 0 })).toBeNull();
    expect(cacheReconciledNotice({ teamProjectsReset: -1 })).toBeNull();
    expect(cacheReconciledNotice(null)).toBeNull();
    expect(cacheReconciledNotice({ teamProjectsReset: 1 })?.description).toBe(
      "Detected a deleted ZEL cache — 1 team project will reinstall on next use.",
    );
    expect(cacheReconciledNotice({ teamProjectsReset: 2 })?.description).toContain("2 team projects will");
  });
});

test.each([
  [50, 100, 50],
  [150, 100, 100],
  [-5, 100, 0],
  [5, 10, 50],
  [5, 0, 0],
])("progress %d of %d is %d %%", (value, max, percent) => {
  expect(progressPercent(value, max)).toBe(percent);
});
