// The main window's scope: personal, or one organization; the organization list and their
// libraries. Views that depend on the scope register a change handler.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { commands, type OrgLibraryItem, type Organization } from "../lib/bindings";
import { fetchIntoMap, runAction } from "./actions";
import { keepIfSame } from "./keep-unchanged";
import { noteServiceAnswered } from "./service-answers";

export type Scope = { kind: "personal" } | { kind: "organization"; slug: string };

export type ScopeChange = { next: Scope; prev: Scope };
type ScopeChangeHandler = (change: ScopeChange) => void;

const kPersonalKey = "__personal__";

export function scopeKey(scope: Scope): string {
  return scope.kind === "personal" ? kPersonalKey : scope.slug;
}

export function scopeHasKey(scope: Scope, key: string): boolean {
  return scopeKey(scope) === key;
}

/** The organization slug of a scope; undefined for the personal scope. */
export function scopeOrgSlug(scope: Scope): string | undefined {
  return scope.kind === "organization" ? scope.slug : undefined;
}

const handlers = new Set<ScopeChangeHandler>();

/** Registers a scope-change handler; returns its unregister function. */
export function onScopeChange(handler: ScopeChangeHandler): () => void {
  handlers.add(handler);
  return () => handlers.delete(handler);
}

type ScopeState = {
  scope: Scope;
  organizations: Organization[];
  personalOrg: Organization | null;
  libraryByOrg: Record<string, OrgLibraryItem[]>;
  isLoading: boolean;
  loadingLibraryFor: string | null;
  error: string | null;
  setScope: (next: Scope) => void;
  fetchOrganizations: () => Promise<void>;
  fetchLibrary: (slug: string, force?: boolean) => Promise<void>;
  reset: () => void;
};

const kPersonal: Scope = { kind: "personal" };

export const useScopeStore = create<ScopeState>()(
  persist(
    (set, get) => ({
      scope: kPersonal,
      organizations: [],
      personalOrg: null,
      libraryByOrg: {},
      isLoading: false,
      loadingLibraryFor: null,
      error: null,
      setScope: (next) => {
        const prev = get().scope;
        set({ scope: next });
        if (scopeKey(prev) === scopeKey(next)) return;
        for (const handler of [...handlers]) {
          try {
            handler({ next, prev });
          } catch (error) {
            console.error("Scope-change handler threw:", error);
          }
        }
      },
      fetchOrganizations: async () => {
        await runAction(
          set,
          async () => {
            const result = await commands.orgList();
            noteServiceAnswered();
            set((state) => ({
              organizations: keepIfSame(state.organizations, result.organizations),
              personalOrg: keepIfSame(state.personalOrg, result.personalOrg),
            }));
          },
          { loading: "isLoading", errorLabel: "Failed to load organizations" },
        );
      },
      fetchLibrary: (slug, force = false) =>
        fetchIntoMap(set, get, {
          mapField: "libraryByOrg",
          key: slug,
          fetch: () => commands.orgGetLibrary(slug),
          loadingField: "loadingLibraryFor",
          cache: true,
          force,
          errorLabel: "Failed to load organization library",
        }),
      reset: () =>
        set({
          scope: kPersonal,
          organizations: [],
          personalOrg: null,
          libraryByOrg: {},
          error: null,
        }),
    }),
    { name: "brackenfold-scope", version: 2, partialize: (state) => ({ scope: state.scope }) },
  ),
);
