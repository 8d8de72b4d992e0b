// The version field of the project editor and the "Install Houdini" dialog against a scripted
// bridge: defaults, the not-installed line, and an install followed through its progress.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { HoudiniVersionField } from "../../src/features/houdini/HoudiniVersionField";
import { InstallHoudiniDialog } from "../../src/features/houdini/InstallHoudiniDialog";
import { useHoudiniStore } from "../../src/stores/houdini";
import type { SessionView } from "../../src/lib/bindings";
import { useSessionsStore } from "../../src/stores/sessions";
import { useSidefxBuildsStore } from "../../src/stores/sidefx-builds";
import { useToastStore } from "../../src/stores/toast";
import { FakeBridge, flush, uninstallBridge } from "./fake-bridge";

const builds = (list: [string, string][]) => list.map(([build, release]) => ({ build, date: "2025-01-01", release, status: "good" }));
const catalogue = {
  versions: {
    "20.5": { pythonVersion: "3.11", builds: builds([["415", "daily"], ["410", "gold"]]) },
    "21.0": { pythonVersion: "3.11", builds: builds([["512", "daily"]]) },
  },
  platform: "linux_x86_64_gcc11.2",
  cachedAt: "now",
};

let bridge: FakeBridge;
let release: () => void = () => undefined;

beforeEach(() => {
  useHoudiniStore.setState({ installations: [], installationsScannedAt: null, apiBuilds: null, versionsFetchedAt: null, versions: [], buildsByVersion: {} });
  useSidefxBuildsStore.setState({ buildsResponse: null, activeDownload: null, error: null, isFetchingBuilds: false });
  bridge = new FakeBridge()
    .answer("report_frontend_error", null)
    .answer("discover_houdini_installations", [])
    .answer("sidefx_list_builds", catalogue)
    .answer("sidefx_has_launcher_cli", false)
    .answer("sidefx_get_platform_id", "linux_x86_64_gcc11.2")
    .answer("sidefx_download_build", () => "/home/u/.brackenfold/downloads/houdini-20.5.410.tar.gz")
    .answer("sidefx_install_build", () => new Promise((resolve) => (release = () => resolve(null))))
    .install();
});

afterEach(() => {
  cleanup();
  uninstallBridge();
});

test("the field fills the default build, groups beta versions and offers an install", async () => {
  const onChange = vi.fn();
  const { rerender } = render(<HoudiniVersionField value="20.5" onChange={onChange} organization="north" />);
  await waitFor(() => expect(onChange).toHaveBeenCalledWith("20.5.410", { validate: false }));
  expect(bridge.called("sidefx_list_builds")[0].args).toEqual({ version: null, onlyProduction: false, organization: "north" });

  rerender(<HoudiniVersionField value="20.5.410" onChange={onChange} organization="north" />);
  const version = screen.getByRole("combobox", { name: "Houdini version" });
  expect([...version.querySelectorAll("optgroup")].map((g) => g.label)).toEqual(["Beta", "Production"]);
  expect(version.querySelector('optgroup[label="Beta"]')?.textContent).toBe("Houdini 21.0");
  fireEvent.change(version, { target: { value: "21.0" } });
  expect(onChange).toHaveBeenLastCalledWith("21.0.512", { validate: true });
  fireEvent.change(screen.getByRole("combobox", { name: "Houdini build" }), { target: { value: "415" } });
  expect(onChange).toHaveBeenLastCalledWith("20.5.415", { validate: true });
  expect(screen.getByTestId("houdini-not-installed").textContent).toBe("Houdini 20.5.410 isn't installed on this machine.Install");

  // Install it through the dialog and follow the job.
  fireEvent.click(screen.getByRole("button", { name: "Install" }));
  await screen.findByText("Houdini 20.5.410");
  const rows = screen.getAllByRole("listitem");
  expect(rows.map((r) => r.textContent)).toEqual([
    "Houdini 20.5.4152025-01-01GoodInstall",
    "Houdini 20.5.4102025-01-01ProductionGoodInstall",
  ]);
  fireEvent.click(rows[1].querySelector("button")!);
  await waitFor(() => expect(bridge.called("sidefx_install_build").length).toBe(1));
  expect(bridge.called("sidefx_download_build")[0].args).toEqual({
    product: "houdini",
    version: "20.5",
    build: "410",
    platform: null,
    organization: "north",
  });
  expect(bridge.called("sidefx_install_build")[0].args).toEqual({
    downloadId: "houdini-20.5-410",
    installerPath: "/home/u/.brackenfold/downloads/houdini-20.5.410.tar.gz",
    acceptEula: true,
    version: "20.5.410",
    buildNumber: "410",
  });
  act(() =>
    bridge.emit("side-fx-progress-event", {
      downloadId: "houdini-20.5-410",
      phase: "installing",
      progress: 0,
      bytesDownloaded: 0,
      totalBytes: 0,
      message: "Running Houdini installer",
    }),
  );
  expect(screen.getByTestId("install-progress").textContent).toContain("Installing...");
  // Escape does not close a running install.
  fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
  expect(screen.queryByTestId("install-progress")).not.toBeNull();
  act(() =>
    bridge.emit("side-fx-progress-event", {
      downloadId: "houdini-20.5-410",
      phase: "install_complete",
      progress: 100,
      bytesDownloaded: 0,
      totalBytes: 0,
      message: "Installation complete",
    }),
  );
  release();
  await flush();
  expect(await screen.findByText("Houdini installed successfully!")).toBeTruthy();
});

test("without versions the field says why", async () => {
  bridge.reject("sidefx_list_builds", { code: "sidefx_not_linked", message: "Link", status: null, details: { kind: "sidefx_not_linked", reauth: true } });
  render(<HoudiniVersionField value="" onChange={() => undefined} />);
  expect(await screen.findByText("Link your SideFX account to browse and install downloadable Houdini versions.")).toBeTruthy();
  expect(screen.getByRole("button", { name: "Re-link SideFX" })).toBeTruthy();
});

test("Close during the install hides the dialog while the installer goes on, and its progress shows again", async () => {
  const onClose = vi.fn();
  const { rerender } = render(<InstallHoudiniDialog open onClose={onClose} initialVersion="20.5" />);
  const row = (await screen.findByText("Houdini 20.5.410")).closest("[role=listitem]")!;
  fireEvent.click(row.querySelector("button")!);
  await waitFor(() => expect(bridge.called("sidefx_install_build").length).toBe(1));
  const installing = { downloadId: "houdini-20.5-410", phase: "installing", progress: 40, bytesDownloaded: 0, totalBytes: 0, message: "Running Houdini installer" };
  act(() => bridge.emit("side-fx-progress-event", installing));

  fireEvent.click(screen.getByRole("button", { name: "Close" }));
  expect(onClose).toHaveBeenCalledTimes(1);
  rerender(<InstallHoudiniDialog open={false} onClose={onClose} initialVersion="20.5" />);
  expect(screen.queryByTestId("install-progress")).toBeNull();
  expect(useSidefxBuildsStore.getState().activeDownload?.phase).toBe("installing");

  rerender(<InstallHoudiniDialog open onClose={onClose} initialVersion="20.5" />);
  expect(screen.getByTestId("install-progress").textContent).toContain("Installing...");
  act(() => bridge.emit("side-fx-progress-event", { ...installing, phase: "install_complete", progress: 100 }));
  release();
  await flush();
  expect(await screen.findByText("Houdini installed successfully!")).toBeTruthy();
  expect(bridge.called("sidefx_cancel_download")).toEqual([]);
});

test("Close while downloading leaves the dialog open, with the download's own cancel", async () => {
  bridge.answer("sidefx_download_build", () => new Promise(() => undefined));
  const onClose = vi.fn();
  render(<InstallHoudiniDialog open onClose={onClose} initialVersion="20.5" />);
  const row = (await screen.findByText("Houdini 20.5.410")).closest("[role=listitem]")!;
  fireEvent.click(row.querySelector("button")!);
  await screen.findByRole("button", { name: "Cancel Download" });
  fireEvent.click(screen.getByRole("button", { name: "Close" }));
  expect(onClose).not.toHaveBeenCalled();
  expect(screen.getByTestId("install-progress").textContent).toContain("Downloading...");
});

const downloading = (bytes: number) => ({
  downloadId: "houdini-20.5-410",
  phase: "downloading",
  progress: bytes / 10,
  bytesDownloaded: bytes,
  totalBytes: 1000,
  message: null,
});

// The program ignores a cancel of a download it has not taken up yet, and reports progress
// only once it has: a cancel pressed earlier is sent with the first progress. A download that
// ends before the cancel could stop it is not installed either.
test.each([
  { when: "while the download reports progress", early: false, outcome: "cancelled" },
  { when: "before the program has taken the download up", early: true, outcome: "cancelled" },
  { when: "too late to stop the download", early: true, outcome: "finished" },
])("a download the user cancels $when reads as cancelled and is not installed", async ({ early, outcome }) => {
  useToastStore.getState().dismiss();
  let fail: (error: unknown) => void = () => undefined;
  let finish: (path: string) => void = () => undefined;
  bridge
    .answer("sidefx_download_build", () => new Promise((resolve, reject) => ((fail = reject), (finish = resolve))))
    .answer("sidefx_cancel_download", () => {
      // As the program answers: the cancel is taken, then the download's command ends with it.
      if (outcome === "cancelled")
        setTimeout(() => fail({ code: "internal_error", message: "Download cancelled", status: null, details: null }), 0);
      return null;
    });
  render(<InstallHoudiniDialog open onClose={() => undefined} initialVersion="20.5" />);
  const row = (await screen.findByText("Houdini 20.5.410")).closest("[role=listitem]")!;
  fireEvent.click(row.querySelector("button")!);
  const cancel = await screen.findByRole("button", { name: "Cancel Download" });
  if (!early) act(() => bridge.emit("side-fx-progress-event", downloading(100)));
  fireEvent.click(cancel);
  await flush();
  // The builds are offered again at once.
  await screen.findByText("Houdini 20.5.410");
  expect(bridge.called("sidefx_cancel_download").length).toBe(early ? 0 : 1);
  if (early) {
    act(() => bridge.emit("side-fx-progress-event", downloading(100)));
    await waitFor(() => expect(bridge.called("sidefx_cancel_download").length).toBe(1));
    expect(screen.queryByTestId("install-progress")).toBeNull();
  }
  if (outcome === "finished") finish("/home/u/.brackenfold/downloads/houdini-20.5.410.tar.gz");
  await waitFor(() => expect(useToastStore.getState().current?.message).toBe("Houdini download cancelled"));
  expect(bridge.called("sidefx_cancel_download")[0].args).toEqual({ downloadId: "houdini-20.5-410" });
  expect(useToastStore.getState().current?.type).toBe("info");
  expect(bridge.called("report_frontend_error")).toEqual([]);
  expect(bridge.called("sidefx_install_build")).toEqual([]);
  await screen.findByText("Houdini 20.5.410");
});

test("a build already installed is not offered, and one a Houdini runs from says so", async () => {
  const installed = (version: string) => ({
    version,
    path: `/home/u/.brackenfold/houdini/hfs${version}/`,
    buildNumber: version.split(".")[2],
    platform: "linux",
    isValid: true,
    managed: true,
    symbolsPresent: null,
  });
  bridge.answer("discover_houdini_installations", [installed("20.5.410"), installed("21.0.512")]);
  useSessionsStore.setState({
    sessions: [
      { sessionId: "s1", state: "running", exePath: "/home/u/.brackenfold/houdini/hfs21.0.512/bin/houdini" },
      // An ended session holds nothing.
      { sessionId: "s2", state: "exited", exePath: "/home/u/.brackenfold/houdini/hfs20.5.410/bin/houdini" },
    ] as unknown as SessionView[],
  });
  render(<InstallHoudiniDialog open onClose={() => undefined} />);
  await screen.findByText("Houdini 21.0.512");
  await waitFor(() => expect(screen.getAllByRole("listitem").map((r) => r.textContent)).toEqual([
    "Houdini 21.0.5122025-01-01GoodIn use by a running Houdini",
    "Houdini 20.5.4152025-01-01GoodInstall",
    "Houdini 20.5.4102025-01-01ProductionGoodInstalled",
  ]));
  useSessionsStore.setState({ sessions: [] });
});
