// The two wrappers that nearly every store action calling a command goes through: loading
// flag, error field and report in one place.
import { errorMessage } from "../lib/errors";
import { reportUiError } from "./report";

type AnyState = Record<string, unknown>;
type SetState = (partial: AnyState | ((state: AnyState) => AnyState)) => void;
type GetState = () => AnyState;

export type RunActionOptions = {
  /** A boolean field, or {key} naming an entry of the store's `loading` map. */
  loading?: string | { key: string };
  errorKey?: string;
  rethrow?: boolean;
  errorLabel?: string;
};

function setLoading(set: SetState, loading: RunActionOptions["loading"], value: boolean) {
  if (loading === undefined) return;
  if (typeof loading === "string") {
    set({ [loading]: value });
    return;
  }
  set((state) => ({
    loading: { ...((state.loading as Record<string, boolean>) ?? {}), [loading.key]: value },
  }));
}

export async function runAction<T>(
  set: (...args: never[]) => void,
  fn: () => Promise<T>,
  options: RunActionOptions = {},
): Promise<T | undefined> {
  const setState = set as unknown as SetState;
  const errorKey = options.errorKey ?? "error";
  setState({ [errorKey]: null });
  setLoading(setState, options.loading, true);
  try {
    return await fn();
  } catch (error) {
    setState({ [errorKey]: errorMessage(error) });
    if (options.rethrow) throw error;
    reportUiError(options.errorLabel ?? "Operation failed", error, { toast: false });
    return undefined;
  } finally {
    setLoading(setState, options.loading, false);
  }
}

export type FetchIntoMapOptions<T> = {
  mapField: string;
  key: string;
  fetch: () => Promise<T>;
  loadingField?: string;
  cache?: boolean;
  force?: boolean;
  errorLabel?: string;
};

export async function fetchIntoMap<T>(
  set: (...args: never[]) => void,
  get: () => unknown,
  options: FetchIntoMapOptions<T>,
): Promise<void> {
  const setState = set as unknown as SetState;
  const getState = get as GetState;
  const map = (getState()[options.mapField] as Record<string, T> | undefined) ?? {};
  if (options.cache && !options.force && Object.hasOwn(map, options.key)) return;
  setState({ error: null });
  if (options.loadingField) setState({ [options.loadingField]: options.key });
  try {
    const value = await options.fetch();
    setState((state) => ({
      [options.mapField]: {
        ...((state[options.mapField] as Record<string, T>) ?? {}),
        [options.key]: value,
      },
    }));
  } catch (error) {
    setState({ error: errorMessage(error) });
    reportUiError(options.errorLabel ?? "Failed to load data", error, { toast: false });
  } finally {
    if (options.loadingField) setState({ [options.loadingField]: null });
  }
}
