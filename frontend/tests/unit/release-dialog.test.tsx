// The "Release Package" dialog closed while its run is under way: the run stops at the step it
// is in, so nothing is uploaded or registered out of the user's sight; what had already changed
// the service (a registration, a created package) is told in a notification all the same.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { ReleaseDialog } from "../../src/features/creator/ReleaseDialog";
import { useCreatorStore } from "../../src/stores/creator";
import { useStorageStore } from "../../src/stores/storage";
import { useToastStore } from "../../src/stores/toast";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";

const kPack = {
  archivePath: "/archives/tool.zip",
  sha256: "ab",
  signature: "sig",
  keyId: "k1",
  name: "acme/tool",
  version: "1.2.0",
  sizeBytes: 2048,
};

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    .answer("zel_read_package_manifest", { path: "acme/tool", name: "acme/tool", version: "1.2.0", description: null, houdiniMin: null, houdiniMax: null })
    .answer("creator_list_packages", [{ path: "acme/tool", title: "Tool", status: "PUBLISHED" }])
    .answer("creator_list_package_versions", [])
    .answer("list_storage", [{ id: "st-1", type: "S3", name: "Release bucket" }])
    .answer("upload_to_storage", { url: "https://bucket/acme-tool-1.2.0.zip", sha256: null, signature: null, keyId: null })
    .answer("creator_register_version", null)
    .install();
});
afterEach(() => {
  cleanup();
  uninstallBridge();
  useCreatorStore.getState().reset();
  useStorageStore.getState().reset();
  useToastStore.setState({ current: null });
});

// Opens the dialog on the working copy, starts the release and waits until it asks for
// `pending`; gives the function that closes the dialog.
async function releaseUntil(pending: string, defaultPath: string | null): Promise<() => void> {
  const view = (open: boolean) => (
    <ReleaseDialog open={open} onClose={() => undefined} packagePath="/work/tool" defaultCreatorPackagePath={defaultPath} />
  );
  const { rerender } = render(view(true));
  const release = await screen.findByRole("button", { name: "Release" });
  await waitFor(() => expect((release as HTMLButtonElement).disabled).toBe(false));
  fireEvent.click(release);
  await waitFor(() => expect(bridge.called(pending)).toHaveLength(1));
  return () => rerender(view(false));
}

test.each([
  ["packs", "zel_pack_package", ["upload_to_storage", "creator_register_version"]],
  ["uploads", "upload_to_storage", ["creator_register_version"]],
])("closed while it %s, the release goes no further", async (_, pending, never) => {
  const answers: Record<string, unknown> = { zel_pack_package: kPack, upload_to_storage: { url: "https://bucket/x.zip" } };
  let finish = () => undefined as void;
  bridge
    .answer("zel_pack_package", kPack)
    .answer(pending, () => new Promise((resolve) => (finish = () => resolve(answers[pending]))));
  const close = await releaseUntil(pending, "acme/tool");

  close();
  finish();
  await flush();
  for (const command of never) expect(bridge.called(command)).toHaveLength(0);
});

test.each([
  ["registers the version", "acme/tool", "creator_register_version", null, ["success", "Released acme/tool v1.2.0"]],
  [
    "creates the package",
    null,
    "creator_create_package",
    { path: "me/tool", title: "tool", status: "DRAFT" },
    ["warning", "Release of acme/tool stopped after Create Brackenfold package"],
  ],
  [
    "registers the version of a package it created, and the registration fails",
    null,
    "creator_register_version",
    new Error("Version 1.2.0 already exists"),
    ["warning", "Release of acme/tool stopped after Create Brackenfold package"],
  ],
])("closed while it %s, a notification says how the release ended", async (_, defaultPath, pending, outcome, told) => {
  let finish = () => undefined as void;
  // Without a package of the manifest's path, the dialog creates one.
  if (!defaultPath) bridge.answer("creator_list_packages", []);
  bridge
    .answer("zel_pack_package", kPack)
    .answer("creator_create_package", { path: "me/tool", title: "tool", status: "DRAFT" })
    .answer(pending, () => new Promise((resolve, reject) => (finish = () => (outcome instanceof Error ? reject(outcome) : resolve(outcome)))));
  const close = await releaseUntil(pending, defaultPath);

  close();
  expect(useToastStore.getState().current).toBeNull();
  finish();
  await waitFor(() => expect(useToastStore.getState().current).not.toBeNull());
  const { type, message } = useToastStore.getState().current!;
  expect([type, message]).toEqual(told);
  if (pending === "creator_create_package") expect(bridge.called("zel_pack_package")).toHaveLength(0);
});
