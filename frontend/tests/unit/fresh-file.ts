// Test files share their workers' module registry and window, for speed: each file leaves them
// as the next one expects to find them, with the stores, the module state behind them and the
// page's storage as a fresh page has them, and nothing the file started still loading. Loaded
// before every test file.
import { cleanup } from "@testing-library/react";
import { afterAll, vi } from "vitest";
import { settleLazyImports } from "./lazy-imports";

afterAll(async () => {
  cleanup();
  vi.useRealTimers();
  // What the file's views started loading lands while its environment is still there.
  await settleLazyImports();
  vi.unstubAllGlobals();
  vi.resetModules();
  delete (window as unknown as { __BF_BRIDGE__?: unknown }).__BF_BRIDGE__;
  window.localStorage.clear();
  window.sessionStorage.clear();
});
