// runAction, fetchIntoMap and the scope store's persistence and change handlers.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { create } from "zustand";
import { FakeBridge, uninstallBridge } from "./fake-bridge";
import { fetchIntoMap, runAction } from "../../src/stores/actions";
import { useToastStore } from "../../src/stores/toast";

type Probe = { error: string | null; busy: boolean; loading: Record<string, boolean>; byKey: Record<string, number>; loadingFor: string | null };
const makeStore = () =>
  create<Probe>(() => ({ error: "old", busy: false, loading: {}, byKey: { a: 1 }, loadingFor: null }));

let bridge: FakeBridge;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  bridge = new FakeBridge().answer("report_frontend_error", null).install();
});
afterEach(() => {
  uninstallBridge();
  localStorage.clear();
});

describe("runAction", () => {
  test("clears the error, holds the flag while running and returns the value", async () => {
    const store = makeStore();
    let seenBusy = false;
    const value = await runAction(
      store.setState,
      async () => {
        seenBusy = store.getState().busy;
        expect(store.getState().error).toBeNull();
        return 7;
      },
      { loading: "busy" },
    );
    expect(value).toBe(7);
    expect(seenBusy).toBe(true);
    expect(store.getState().busy).toBe(false);
  });

  test("a failure without rethrow: undefined, error set, logged, no notification", async () => {
    const store = makeStore();
    const value = await runAction(
      store.setState,
      () => Promise.reject({ code: "api_error", message: "nope" }),
      { loading: { key: "load" }, errorLabel: "Failed to load projects" },
    );
    expect(value).toBeUndefined();
    expect(store.getState().error).toBe("nope");
    expect(store.getState().loading).toEqual({ load: false });
    expect(bridge.called("report_frontend_error")[0].args).toEqual({
      error: { title: "Failed to load projects", message: "nope", context: null },
    });
    expect(useToastStore.getState().current).toBeNull();
  });

  test("rethrow passes the AppError itself on, unreported", async () => {
    const store = makeStore();
    const failure = { code: "validation_error", message: "bad" };
    await expect(runAction(store.setState, () => Promise.reject(failure), { rethrow: true })).rejects.toBe(failure);
    expect(store.getState().error).toBe("bad");
    expect(bridge.called("report_frontend_error")).toHaveLength(0);
  });

  test("per-key loading flags of concurrent actions do not clear each other", async () => {
    const store = makeStore();
    let release!: () => void;
    const slow = runAction(store.setState, () => new Promise<void>((r) => (release = r)), { loading: { key: "slow" } });
    await runAction(store.setState, async () => undefined, { loading: { key: "fast" } });
    expect(store.getState().loading).toEqual({ slow: true, fast: false });
    release();
    await slow;
    expect(store.getState().loading).toEqual({ slow: false, fast: false });
  });
});

describe("fetchIntoMap", () => {
  test("a cached entry is not fetched again unless forced; forcing replaces only it", async () => {
    const store = makeStore();
    store.setState({ byKey: { a: 1, b: 2 } });
    const fetch = vi.fn(async () => 10);
    await fetchIntoMap(store.setState, store.getState, { mapField: "byKey", key: "a", fetch, cache: true });
    expect(fetch).not.toHaveBeenCalled();
    await fetchIntoMap(store.setState, store.getState, { mapField: "byKey", key: "a", fetch, cache: true, force: true, loadingField: "loadingFor" });
    expect(store.getState().byKey).toEqual({ a: 10, b: 2 });
    expect(store.getState().loadingFor).toBeNull();
  });

  test("a failure keeps the map and reports with the label", async () => {
    const store = makeStore();
    await fetchIntoMap(store.setState, store.getState, {
      mapField: "byKey",
      key: "c",
      fetch: () => Promise.reject("Command org_get_library not found"),
    });
    expect(store.getState().byKey).toEqual({ a: 1 });
    expect(store.getState().error).toBe("Command org_get_library not found");
    expect(bridge.called("report_frontend_error")[0].args).toMatchObject({ error: { title: "Failed to load data" } });
  });
});

describe("scope store", () => {
  const load = async () => {
    vi.resetModules();
    return import("../../src/stores/scope");
  };

  test("a persisted scope of version 1 is ignored", async () => {
    localStorage.setItem("brackenfold-scope", JSON.stringify({ state: { scope: { kind: "organization", slug: "x" } }, version: 1 }));
    const { useScopeStore } = await load();
    expect(useScopeStore.getState().scope).toEqual({ kind: "personal" });
  });

  test("a persisted scope of version 2 is restored; only the scope is stored", async () => {
    localStorage.setItem("brackenfold-scope", JSON.stringify({ state: { scope: { kind: "organization", slug: "x" } }, version: 2 }));
    const { useScopeStore } = await load();
    expect(useScopeStore.getState().scope).toEqual({ kind: "organization", slug: "x" });
    useScopeStore.setState({ organizations: [] });
    expect(JSON.parse(localStorage.getItem("brackenfold-scope")!)).toEqual({
      state: { scope: { kind: "organization", slug: "x" } },
      version: 2,
    });
  });

  test("handlers run when the scope key changes, each despite a throwing one", async () => {
    const { useScopeStore, onScopeChange } = await load();
    const seen: string[] = [];
    onScopeChange(() => {
      throw new Error("bad handler");
    });
    const off = onScopeChange(({ next, prev }) => seen.push(`${prev.kind}->${next.kind === "organization" ? next.slug : "personal"}`));
    const { setScope } = useScopeStore.getState();
    setScope({ kind: "organization", slug: "a" });
    setScope({ kind: "organization", slug: "a" });
    setScope({ kind: "organization", slug: "b" });
    setScope({ kind: "personal" });
    expect(seen).toEqual(["personal->a", "organization->b", "organization->personal"]);
    off();
    setScope({ kind: "organization", slug: "c" });
    expect(seen).toHaveLength(3);
    expect(console.error).toHaveBeenCalledWith("Scope-change handler threw:", expect.any(Error));
  });
});
