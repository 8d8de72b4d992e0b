// The creator's packages (personal and per organization), the dev-package links of every
// project, and the publishing actions of a release.
import { create } from "zustand";
import {
  commands,
  type CreatorPackage,
  type CreatorVersion,
  type DevPackage,
  type LocalPackageInfo,
  type PackResult,
  type PackageManifestInfo,
} from "../lib/bindings";
import { fetchIntoMap, runAction } from "./actions";
import { keepIfSame } from "./keep-unchanged";
import { keepAnswer, readKept } from "./kept-answers";

export type InitPackageRequest = {
  path: string;
  packagePath: string;
  name: string;
  description?: string | null;
  version?: string | null;
  houdiniMin?: string | null;
  houdiniMax?: string | null;
  bare?: boolean | null;
};

export type CreatePackageInput = {
  title: string;
  shortDescription?: string | null;
  richDescription?: string | null;
  organization?: string | null;
};

export type RegisterVersionInput = {
  packagePath: string;
  versionNumber: string;
  archiveUrl: string;
  sha256: string;
  signature?: string | null;
  keyId?: string | null;
  houdiniMin?: string | null;
  houdiniMax?: string | null;
};

type CreatorState = {
  packages: CreatorPackage[];
  packagesByOrg: Record<string, CreatorPackage[]>;
  devPackagesByTargetId: Record<string, DevPackage[]>;
  allDevPackages: DevPackage[];
  isLoading: boolean;
  error: string | null;
  fetchPackages: () => Promise<void>;
  fetchOrgPackages: (orgSlug: string) => Promise<void>;
  fetchDevPackagesForTarget: (targetId: string) => Promise<void>;
  fetchAllDevPackages: () => Promise<void>;
  addDevPackage: (targetId: string, name: string, path: string) => Promise<void>;
  removeDevPackage: (targetId: string, name: string) => Promise<void>;
  /** A project's links changed outside the window (the remote API): both lists again. */
  devLinksChangedElsewhere: (targetId: string) => Promise<void>;
  validateLocalPackage: (path: string) => Promise<LocalPackageInfo | undefined>;
  initPackage: (request: InitPackageRequest) => Promise<LocalPackageInfo | undefined>;
  createPackage: (input: CreatePackageInput) => Promise<CreatorPackage | undefined>;
  packPackage: (path: string) => Promise<PackResult | undefined>;
  registerVersion: (input: RegisterVersionInput) => Promise<void>;
  listPackageVersions: (packagePath: string) => Promise<CreatorVersion[]>;
  readPackageManifest: (path: string) => Promise<PackageManifestInfo | null | undefined>;
  yankVersion: (packagePath: string, versionId: string, yank: boolean) => Promise<void>;
  deleteVersion: (packagePath: string, versionId: string) => Promise<void>;
  reset: () => void;
};

/** Where the dev-package links of the last listing are kept for the next start's first frames. */
export const kKeptDevPackagesKey = "brackenfold-dev-packages";

function readKeptDevPackages(): DevPackage[] {
  return (
    readKept(kKeptDevPackagesKey, (kept) =>
      Array.isArray(kept)
        ? kept.filter(
            (link): link is DevPackage =>
              typeof link === "object" &&
              link !== null &&
              typeof link.name === "string" &&
              typeof link.targetId === "string" &&
              typeof link.path === "string",
          )
        : null,
    ) ?? []
  );
}

const kInitial = {
  packages: [],
  packagesByOrg: {},
  devPackagesByTargetId: {},
  allDevPackages: [],
  isLoading: false,
  error: null,
};

function byTarget(links: DevPackage[]): Record<string, DevPackage[]> {
  const grouped: Record<string, DevPackage[]> = {};
  for (const link of links) (grouped[link.targetId] ??= []).push(link);
  return grouped;
}

export const useCreatorStore = create<CreatorState>((set, get) => {
  // Both lists again after a link changed.
  const reloadLinks = async (targetId: string) => {
    const [forTarget, all] = await Promise.all([
      commands.listDevPackages(targetId),
      commands.listAllDevPackages(),
    ]);
    set((state) => ({
      allDevPackages: all,
      devPackagesByTargetId: { ...state.devPackagesByTargetId, [targetId]: forTarget },
    }));
    keepAnswer(kKeptDevPackagesKey, all);
  };
  // Until this run's listing answers, the last run's links: the dev-launch buttons and the
  // package lines the start's picture shows.
  const kept = readKeptDevPackages();
  const rethrow = { rethrow: true } as const;
  return {
    ...kInitial,
    allDevPackages: kept,
    devPackagesByTargetId: byTarget(kept),
    fetchPackages: async () => {
      await runAction(set, async () => set({ packages: await commands.creatorListPackages() }), {
        loading: "isLoading",
        errorLabel: "Failed to load your packages",
      });
    },
    fetchOrgPackages: (orgSlug) =>
      fetchIntoMap(set, get, {
        mapField: "packagesByOrg",
        key: orgSlug,
        fetch: () => commands.creatorListOrgPackages(orgSlug),
        errorLabel: "Failed to load organization packages",
      }),
    fetchDevPackagesForTarget: async (targetId) => {
      await runAction(
        set,
        async () => {
          const links = await commands.listDevPackages(targetId);
          set((state) => ({
            devPackagesByTargetId: { ...state.devPackagesByTargetId, [targetId]: links },
          }));
        },
        { errorLabel: "Failed to load dev packages" },
      );
    },
    fetchAllDevPackages: async () => {
      await runAction(
        set,
        async () => {
          const all = await commands.listAllDevPackages();
          keepAnswer(kKeptDevPackagesKey, all);
          set((state) => {
            const allDevPackages = keepIfSame(state.allDevPackages, all);
            return allDevPackages === state.allDevPackages ? {} : { allDevPackages, devPackagesByTargetId: byTarget(all) };
          });
        },
        { errorLabel: "Failed to load dev packages" },
      );
    },
    addDevPackage: async (targetId, name, path) => {
      await runAction(
        set,
        async () => {
          await commands.addDevPackage(name, path, targetId);
          await reloadLinks(targetId);
        },
        rethrow,
      );
    },
    removeDevPackage: async (targetId, name) => {
      await runAction(
        set,
        async () => {
          await commands.removeDevPackage(name, targetId);
          await reloadLinks(targetId);
        },
        rethrow,
      );
    },
    devLinksChangedElsewhere: async (targetId) => {
      await runAction(set, () => reloadLinks(targetId), { errorLabel: "Failed to load dev packages" });
    },
    validateLocalPackage: (path) =>
      runAction(set, () => commands.zelValidateLocalPackage(path), rethrow),
    initPackage: (r) =>
      runAction(
        set,
        () =>
          commands.zelInitPackage(
            r.path,
            r.packagePath,
            r.name,
            r.description ?? null,
            r.version ?? null,
            r.houdiniMin ?? null,
            r.houdiniMax ?? null,
            r.bare ?? null,
          ),
        rethrow,
      ),
    createPackage: (input) =>
      runAction(
        set,
        async () => {
          const created = await commands.creatorCreatePackage({
            title: input.title,
            shortDescription: input.shortDescription ?? null,
            richDescription: input.richDescription ?? null,
            organization: input.organization ?? null,
          });
          const org = input.organization;
          if (org)
            set((state) => ({
              packagesByOrg: {
                ...state.packagesByOrg,
                [org]: [...(state.packagesByOrg[org] ?? []), created],
              },
            }));
          else set((state) => ({ packages: [...state.packages, created] }));
          return created;
        },
        rethrow,
      ),
    packPackage: (path) => runAction(set, () => commands.zelPackPackage(path), rethrow),
    registerVersion: async (input) => {
      await runAction(
        set,
        () =>
          commands.creatorRegisterVersion({
            packagePath: input.packagePath,
            versionNumber: input.versionNumber,
            archiveUrl: input.archiveUrl,
            sha256: input.sha256,
            signature: input.signature ?? null,
            keyId: input.keyId ?? null,
            changelog: null,
            houdiniMin: input.houdiniMin ?? null,
            houdiniMax: input.houdiniMax ?? null,
          }),
        rethrow,
      );
    },
    listPackageVersions: async (packagePath) =>
      (await runAction(set, () => commands.creatorListPackageVersions(packagePath), rethrow)) ?? [],
    readPackageManifest: (path) =>
      runAction(set, () => commands.zelReadPackageManifest(path), rethrow),
    yankVersion: async (packagePath, versionId, yank) => {
      await runAction(set, () => commands.creatorYankVersion(packagePath, versionId, yank), rethrow);
    },
    deleteVersion: async (packagePath, versionId) => {
      await runAction(set, () => commands.creatorDeleteVersion(packagePath, versionId), rethrow);
    },
    reset: () => set(kInitial),
  };
});

const kNoLinks: DevPackage[] = [];

/** One project's dev links, or a shared empty list. */
export function useDevPackagesFor(targetId: string | null | undefined): DevPackage[] {
  return useCreatorStore((s) => (targetId ? s.devPackagesByTargetId[targetId] : undefined) ?? kNoLinks);
}
