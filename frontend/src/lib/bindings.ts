// Generated from the command table by bf_export_bindings; do not edit.
// Regenerate with: scripts/bindings

export type BridgeEvent<T> = { event: string; id: number; payload: T };
export type UnlistenFn = () => Promise<unknown>;
export type EventTarget = { kind: "Any" } | { kind: string; label: string } | string;

interface Bridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(
    event: string,
    handler: (event: BridgeEvent<unknown>) => void,
    target?: EventTarget,
  ): Promise<UnlistenFn>;
  once(
    event: string,
    handler: (event: BridgeEvent<unknown>) => void,
    target?: EventTarget,
  ): Promise<UnlistenFn>;
  emit(event: string, payload?: unknown): Promise<unknown>;
  emitTo(target: EventTarget, event: string, payload?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __BF_BRIDGE__: Bridge;
  }
}

function invoke<T>(command: string, args: Record<string, unknown>): Promise<T> {
  return window.__BF_BRIDGE__.invoke(command, args) as Promise<T>;
}

export type TypedEvent<T> = {
  listen(handler: (event: BridgeEvent<T>) => void, target?: EventTarget): Promise<UnlistenFn>;
  once(handler: (event: BridgeEvent<T>) => void, target?: EventTarget): Promise<UnlistenFn>;
  emit(payload: T): Promise<unknown>;
  emitTo(target: EventTarget, payload: T): Promise<unknown>;
};

function typedEvent<T>(name: string): TypedEvent<T> {
  const bridge = () => window.__BF_BRIDGE__;
  return {
    listen: (handler, target) =>
      bridge().listen(name, handler as (event: BridgeEvent<unknown>) => void, target),
    once: (handler, target) =>
      bridge().once(name, handler as (event: BridgeEvent<unknown>) => void, target),
    emit: (payload) => bridge().emit(name, payload),
    emitTo: (target, payload) => bridge().emitTo(target, name, payload),
  };
}

export const commands = {
  getProjects(): Promise<Project[]> {
    return invoke<Project[]>("get_projects", {});
  },
  createProject(request: CreateProjectRequest): Promise<Project> {
    return invoke<Project>("create_project", { request });
  },
  updateProject(request: UpdateProjectRequest): Promise<Project> {
    return invoke<Project>("update_project", { request });
  },
  reorderProjects(orderedIds: string[]): Promise<null> {
    return invoke<null>("reorder_projects", { orderedIds });
  },
  deleteProject(id: string): Promise<null> {
    return invoke<null>("delete_project", { id });
  },
  /**
   * Launches Houdini for a project resolved by id through `project_target` (one entry point for personal and team projects; team projects refresh the cache with the draft overlay first, as Install does). `useDevOverrides` picks the resolution mode: true resolves packages with a linked dev override to the developer's workspace, false or omitted to their published registry versions. A non-null `profiler` spawns Houdini under that profiler with the normal launch environment; the front-end passes null for a normal launch.
   */
  launchProject(projectId: string, useDevOverrides: boolean | null, profiler: ProfilerSpec | null): Promise<LaunchResult> {
    return invoke<LaunchResult>("launch_project", { projectId, useDevOverrides, profiler });
  },
  /**
   * Runs inline Python or a `.py` file headless under the project's `hython` with the project's resolved package environment. Exactly one of `code` and `scriptPath`; `args` become `sys.argv[1:]`; `useDevOverrides` as for `launch_project` (dev packages rebuilt first and linked). `timeoutSecs` defaults to 120 and is clamped to 1800. `maxMemoryMb` caps the child's resident memory: omitted = half the physical RAM, 0 = no cap, otherwise clamped to [256, total RAM]; a breach kills the run and sets `mem_killed`.
   */
  runHython(projectId: string, code: string | null, scriptPath: string | null, args: string[] | null, useDevOverrides: boolean | null, timeoutSecs: number | null, maxMemoryMb: number | null): Promise<HythonResult> {
    return invoke<HythonResult>("run_hython", { projectId, code, scriptPath, args, useDevOverrides, timeoutSecs, maxMemoryMb });
  },
  /**
   * Builds the project's dev-overridden packages for `profile` (default "release"), streaming the dev-build events and a build log. A build failure (non-zero prepack exit) returns normally with `success` false; only infrastructure failures (the database cannot be opened) are errors.
   */
  buildDevPackages(projectId: string, profile: string | null): Promise<DevBuildOutcome> {
    return invoke<DevBuildOutcome>("build_dev_packages", { projectId, profile });
  },
  /**
   * The project's stored dev-build profile: "release" or "debug".
   */
  getDevBuildProfile(projectId: string): Promise<string> {
    return invoke<string>("get_dev_build_profile", { projectId });
  },
  /**
   * Stores the project's dev-build profile; only "release" and "debug" are accepted; the value becomes `ZEL_BUILD_PROFILE` of a dev launch. "release" is stored explicitly, not deleted.
   */
  setDevBuildProfile(projectId: string, profile: string): Promise<null> {
    return invoke<null>("set_dev_build_profile", { projectId, profile });
  },
  /**
   * Ids of the projects set to build "debug" on a dev launch, in one call; projects never toggled or set back to release are absent.
   */
  listDebugBuildProjects(): Promise<string[]> {
    return invoke<string[]>("list_debug_build_projects", {});
  },
  /**
   * Pulls the projects from the cloud service and merges them into the local database: pages 1 to `totalPages` when the response gives it, else until the first page that is not full.
   */
  syncPullProjects(): Promise<Project[]> {
    return invoke<Project[]>("sync_pull_projects", {});
  },
  /**
   * Pushes locally modified projects to the cloud service.
   */
  syncPushProjects(): Promise<Project[]> {
    return invoke<Project[]>("sync_push_projects", {});
  },
  /**
   * Uploads a banner image from a file path; returns the public URL.
   */
  projectUploadBanner(filePath: string): Promise<string> {
    return invoke<string>("project_upload_banner", { filePath });
  },
  /**
   * Uploads a banner image given as base64 text: the cropper's cropped buffer has no file, and a byte array would travel as a JSON number array four times larger.
   */
  projectUploadBannerBytes(fileName: string, base64Bytes: string): Promise<string> {
    return invoke<string>("project_upload_banner_bytes", { fileName, base64Bytes });
  },
  getBannerDownloadUrl(bannerUrl: string): Promise<string> {
    return invoke<string>("get_banner_download_url", { bannerUrl });
  },
  /**
   * Uploads a splash image from a file path; returns the public URL.
   */
  projectUploadSplash(filePath: string): Promise<string> {
    return invoke<string>("project_upload_splash", { filePath });
  },
  /**
   * Same flow as `project_upload_banner_bytes`; used by the cropper after a 16:9 crop.
   */
  projectUploadSplashBytes(fileName: string, base64Bytes: string): Promise<string> {
    return invoke<string>("project_upload_splash_bytes", { fileName, base64Bytes });
  },
  getSplashDownloadUrl(splashUrl: string): Promise<string> {
    return invoke<string>("get_splash_download_url", { splashUrl });
  },
  /**
   * Reads a local image and returns it as a `data:` URL, for the cropper window, which only ever sees paths the main window sent it.
   */
  readImageAsDataUrl(filePath: string): Promise<string> {
    return invoke<string>("read_image_as_data_url", { filePath });
  },
  /**
   * Shows the cropper window and tells it which file to load and at what aspect. Secondary windows are controlled only through native commands, so the web views need no permissions on each other.
   */
  cropperOpen(requestId: string, filePath: string, fileName: string, aspect: number): Promise<null> {
    return invoke<null>("cropper_open", { requestId, filePath, fileName, aspect });
  },
  /**
   * Hides the cropper window: called by the cropper after submit or cancel (its result event is already sent) and by the main window as a safety hatch.
   */
  cropperClose(): Promise<null> {
    return invoke<null>("cropper_close", {});
  },
  /**
   * Shows and focuses the `logs` window (controlled like the cropper window).
   */
  logsOpen(): Promise<null> {
    return invoke<null>("logs_open", {});
  },
  /**
   * Hides the `logs` window: called by its Close button and by the main window as a safety hatch.
   */
  logsClose(): Promise<null> {
    return invoke<null>("logs_close", {});
  },
  /**
   * Tail of the desktop log `~/.brackenfold/logs/brackenfold.log`: at most `maxBytes` from the end (default 256 KiB); "" when there is no log yet. No redaction here: records are redacted before they are written.
   */
  readAppLog(maxBytes: number | null): Promise<string> {
    return invoke<string>("read_app_log", { maxBytes });
  },
  /**
   * Writes a redacted zip of recent logs and system information under `~/.brackenfold/logs/error-reports/` and returns its path; home folder, user names, e-mail addresses and token-shaped strings are stripped and the credential store is never read. Nothing is sent anywhere.
   */
  createErrorReport(): Promise<string> {
    return invoke<string>("create_error_report", {});
  },
  /**
   * The current build's buffered events (`DevBuildBuffer`), so the console can replay what it missed while its web view was throttled.
   */
  devBuildSnapshot(): Promise<DevBuildSnapshot> {
    return invoke<DevBuildSnapshot>("dev_build_snapshot", {});
  },
  reportFrontendError(error: FrontendError): Promise<void> {
    return invoke<unknown>("report_frontend_error", { error }).then(() => undefined);
  },
  /**
   * Prepares a project for launch: resolves it through `project_target`; team projects refresh the cache with the draft overlay first. One entry point, so Install and Launch see the same view.
   */
  prepareProject(projectId: string): Promise<null> {
    return invoke<null>("prepare_project", { projectId });
  },
  /**
   * Checks that every package specification of a project can still be installed as written. Takes the specifications, not a project id, so the edit form can check unsaved edits and projects not yet created. `targetId` scopes the dev- and local-override exemption to the project being edited; null in create mode.
   */
  verifyProjectPackages(packageSpecs: string[], targetId: string | null): Promise<PackageVerifyReport> {
    return invoke<PackageVerifyReport>("verify_project_packages", { packageSpecs, targetId });
  },
  /**
   * Lists the scripts of the packages installed in a project. `projectId` is a personal project (a UUID in the `projects` table) or a team project (a CUID2, only in `shared_project_cache`); the project folder is keyed by the id alone.
   */
  getProjectScripts(projectId: string): Promise<PackageScripts[]> {
    return invoke<PackageScripts[]>("get_project_scripts", { projectId });
  },
  /**
   * Runs a package script in the scope of a project; starts the process, returns at once and emits "script-finished-event" when the script ends.
   */
  runProjectScript(projectId: string, packageName: string, scriptName: string): Promise<ScriptRunResult> {
    return invoke<ScriptRunResult>("run_project_script", { projectId, packageName, scriptName });
  },
  /**
   * Cancels a running script by project, package and script name; kills every matching process (the same script may have been started more than once).
   */
  cancelProjectScript(projectId: string, packageName: string, scriptName: string): Promise<null> {
    return invoke<null>("cancel_project_script", { projectId, packageName, scriptName });
  },
  /**
   * The scripts declared in the `zel.toml` resolved from `source`: an empty list when there is no `[scripts]` section or no entry applies to this platform; an error when the manifest is missing or cannot be parsed.
   */
  getPackageScripts(source: PackageScriptsSource): Promise<PackageScripts> {
    return invoke<PackageScripts>("get_package_scripts", { source });
  },
  /**
   * Runs a script of the package identified by `source`, in the package root with `ZEL_PACKAGE_ROOT` set; returns at once and emits "package-script-finished-event" when the process exits.
   */
  runPackageScript(source: PackageScriptsSource, scriptName: string): Promise<ScriptRunResult> {
    return invoke<ScriptRunResult>("run_package_script", { source, scriptName });
  },
  /**
   * Cancels a running package script; kills every process of the same source and script name.
   */
  cancelPackageScript(source: PackageScriptsSource, scriptName: string): Promise<null> {
    return invoke<null>("cancel_package_script", { source, scriptName });
  },
  /**
   * Runs the package's `bf_setup` hook and returns the parsed environment-variable overrides. The hook starts like user scripts (argument vector directly, `cmd /C` only when the command holds shell metacharacters) with `ZEL_PACKAGE_ROOT` set and the package folder as working directory; stdout is collected and parsed as JSON, stderr goes line by line to the desktop log. A non-zero exit (with the code), malformed JSON (with the parser message) and a missing `bf_setup` script each fail with a "package_error".
   */
  packageRunBfSetup(source: PackageScriptsSource): Promise<BfSetupResult> {
    return invoke<BfSetupResult>("package_run_bf_setup", { source });
  },
  discoverHoudiniInstallations(): Promise<HoudiniInstallation[]> {
    return invoke<HoudiniInstallation[]>("discover_houdini_installations", {});
  },
  validateHoudiniInstallation(path: string): Promise<HoudiniInstallation> {
    return invoke<HoudiniInstallation>("validate_houdini_installation", { path });
  },
  /**
   * Uninstalls a Houdini installation: its files, and its database record when it is managed.
   */
  uninstallHoudini(path: string): Promise<null> {
    return invoke<null>("uninstall_houdini", { path });
  },
  /**
   * Uninstalls several Houdini installations behind a single elevation prompt.
   */
  uninstallHoudiniBatch(paths: string[]): Promise<null> {
    return invoke<null>("uninstall_houdini_batch", { paths });
  },
  /**
   * Sets the per-machine Houdini edition preference of a project (personal or team, keyed by target id); never synced or shared; `auto` clears it.
   */
  setProjectHoudiniEdition(projectId: string, edition: HoudiniEdition): Promise<null> {
    return invoke<null>("set_project_houdini_edition", { projectId, edition });
  },
  /**
   * Every project's overridden Houdini edition keyed by target id; projects on `auto` are absent (the front-end reads a missing key as `auto`).
   */
  listProjectHoudiniEditions(): Promise<{ [key in string]: HoudiniEdition }> {
    return invoke<{ [key in string]: HoudiniEdition }>("list_project_houdini_editions", {});
  },
  zelListPackages(): Promise<ZelPackage[]> {
    return invoke<ZelPackage[]>("zel_list_packages", {});
  },
  zelRemovePackage(packageName: string, packageVersion: string): Promise<null> {
    return invoke<null>("zel_remove_package", { packageName, packageVersion });
  },
  /**
   * Opens the store folder of a package version (`packages/{slug}@{version}`, any `creator/` prefix stripped) in the file manager. The path comes from the package manager configuration, never from the caller.
   */
  zelOpenPackageInstallDir(packageName: string, packageVersion: string): Promise<null> {
    return invoke<null>("zel_open_package_install_dir", { packageName, packageVersion });
  },
  /**
   * The environment variables and `bf_*` hooks declared by a project's packages, values unexpanded (`$ZEL_PACKAGE_ROOT` kept) so the form shows what the author wrote in `zel.toml`.
   */
  zelDiscoverPackages(packageSpecs: string[], targetId: string | null): Promise<PackageDiscovery> {
    return invoke<PackageDiscovery>("zel_discover_packages", { packageSpecs, targetId });
  },
  zelSearchPackages(query: string): Promise<ZelPackage[]> {
    return invoke<ZelPackage[]>("zel_search_packages", { query });
  },
  zelGetPackageVersions(packageName: string): Promise<ZelPackage[]> {
    return invoke<ZelPackage[]>("zel_get_package_versions", { packageName });
  },
  zelCheckCompatibility(packageName: string, packageVersion: string, houdiniVersion: string): Promise<CompatibilityResult> {
    return invoke<CompatibilityResult>("zel_check_compatibility", { packageName, packageVersion, houdiniVersion });
  },
  zelValidateLocalPackage(path: string): Promise<LocalPackageInfo> {
    return invoke<LocalPackageInfo>("zel_validate_local_package", { path });
  },
  zelInitPackage(path: string, packagePath: string, name: string, description: string | null, version: string | null, houdiniMin: string | null, houdiniMax: string | null, bare: boolean | null): Promise<LocalPackageInfo> {
    return invoke<LocalPackageInfo>("zel_init_package", { path, packagePath, name, description, version, houdiniMin, houdiniMax, bare });
  },
  zelPackPackage(path: string): Promise<PackResult> {
    return invoke<PackResult>("zel_pack_package", { path });
  },
  /**
   * A package's `zel.toml`: null means there is no manifest yet (a routine state); an error means the file exists but cannot be read or parsed.
   */
  zelReadPackageManifest(path: string): Promise<PackageManifestInfo | null> {
    return invoke<PackageManifestInfo | null>("zel_read_package_manifest", { path });
  },
  zelUpdatePackageManifest(path: string, packagePath: string | null, name: string | null, version: string | null, description: string | null, houdiniMin: string | null, houdiniMax: string | null): Promise<PackageManifestInfo> {
    return invoke<PackageManifestInfo>("zel_update_package_manifest", { path, packagePath, name, version, description, houdiniMin, houdiniMax });
  },
  creatorListPackages(): Promise<CreatorPackage[]> {
    return invoke<CreatorPackage[]>("creator_list_packages", {});
  },
  creatorListOrgPackages(organization: string): Promise<CreatorPackage[]> {
    return invoke<CreatorPackage[]>("creator_list_org_packages", { organization });
  },
  creatorCreatePackage(request: CreatePackageRequest): Promise<CreatorPackage> {
    return invoke<CreatorPackage>("creator_create_package", { request });
  },
  creatorRegisterVersion(request: RegisterVersionRequest): Promise<null> {
    return invoke<null>("creator_register_version", { request });
  },
  creatorListPackageVersions(packagePath: string): Promise<CreatorVersion[]> {
    return invoke<CreatorVersion[]>("creator_list_package_versions", { packagePath });
  },
  creatorYankVersion(packagePath: string, versionId: string, yank: boolean): Promise<null> {
    return invoke<null>("creator_yank_version", { packagePath, versionId, yank });
  },
  creatorDeleteVersion(packagePath: string, versionId: string): Promise<null> {
    return invoke<null>("creator_delete_version", { packagePath, versionId });
  },
  listDevPackages(targetId: string): Promise<DevPackage[]> {
    return invoke<DevPackage[]>("list_dev_packages", { targetId });
  },
  /**
   * Every dev override across all targets, for views that map a path back to its package name without knowing the target.
   */
  listAllDevPackages(): Promise<DevPackage[]> {
    return invoke<DevPackage[]>("list_all_dev_packages", {});
  },
  addDevPackage(name: string, path: string, targetId: string): Promise<DevPackage> {
    return invoke<DevPackage>("add_dev_package", { name, path, targetId });
  },
  removeDevPackage(name: string, targetId: string): Promise<null> {
    return invoke<null>("remove_dev_package", { name, targetId });
  },
  /**
   * Opens a package's linked dev folder in the file manager; the path comes from the `dev_packages` table (the first matching row of any target), never from the front-end.
   */
  openDevPackageDir(name: string): Promise<null> {
    return invoke<null>("open_dev_package_dir", { name });
  },
  listLocalPackages(targetId: string): Promise<LocalPackage[]> {
    return invoke<LocalPackage[]>("list_local_packages", { targetId });
  },
  /**
   * Links a local Houdini package folder to a personal project: writes a minimal `zel.toml` when there is none, then stores the link under the package's `creator/slug` identifier; a different folder already linked under that identifier is refused.
   */
  addLocalPackage(path: string, targetId: string): Promise<LocalPackage> {
    return invoke<LocalPackage>("add_local_package", { path, targetId });
  },
  removeLocalPackage(name: string, targetId: string): Promise<null> {
    return invoke<null>("remove_local_package", { name, targetId });
  },
  /**
   * Opens a linked local package's folder in the file manager; the path comes from the `local_packages` table, never from the front-end.
   */
  openLocalPackageDir(name: string, targetId: string): Promise<null> {
    return invoke<null>("open_local_package_dir", { name, targetId });
  },
  authLoginInitiate(): Promise<string> {
    return invoke<string>("auth_login_initiate", {});
  },
  authRefreshToken(): Promise<Credentials> {
    return invoke<Credentials>("auth_refresh_token", {});
  },
  getCredentials(): Promise<Credentials | null> {
    return invoke<Credentials | null>("get_credentials", {});
  },
  clearCredentials(): Promise<null> {
    return invoke<null>("clear_credentials", {});
  },
  userGetProfile(): Promise<FullUserProfile> {
    return invoke<FullUserProfile>("user_get_profile", {});
  },
  userGetLibrary(): Promise<UserLibraryItem[]> {
    return invoke<UserLibraryItem[]>("user_get_library", {});
  },
  orgList(): Promise<OrgListResult> {
    return invoke<OrgListResult>("org_list", {});
  },
  /**
   * The current user's effective packages within an organization: organization-wide purchases, the organization creator's published packages, the packages assigned to the caller and synthesized default-package entries (the per-member view).
   */
  orgGetLibrary(slug: string): Promise<OrgLibraryItem[]> {
    return invoke<OrgLibraryItem[]>("org_get_library", { slug });
  },
  /**
   * Storage entries of the active creator: `organization` (a slug) scopes to that organization's creator, omitted for the user's own; both S3-compatible and SideFX-typed entries are returned (callers filter by `type`).
   */
  listStorage(organization: string | null): Promise<Storage[]> {
    return invoke<Storage[]>("list_storage", { organization });
  },
  /**
   * Uploads a packed archive through a presigned PUT URL issued by the cloud service; the body streams straight to the storage provider and `requiredHeaders` are echoed verbatim so the SigV4 signature matches. Any S3-typed storage.
   */
  uploadToStorage(storageId: string, archivePath: string, filename: string): Promise<UploadResult> {
    return invoke<UploadResult>("upload_to_storage", { storageId, archivePath, filename });
  },
  uploadToSidefxStorage(storageId: string, archivePath: string, packageName: string): Promise<UploadResult> {
    return invoke<UploadResult>("upload_to_sidefx_storage", { storageId, archivePath, packageName });
  },
  teamList(orgSlug: string): Promise<Team[]> {
    return invoke<Team[]>("team_list", { orgSlug });
  },
  teamListMyProjects(orgSlug: string): Promise<TeamProject[]> {
    return invoke<TeamProject[]>("team_list_my_projects", { orgSlug });
  },
  /**
   * Every team project the caller can see across all organizations; each item carries `organizationSlug` and `organizationName`.
   */
  userListTeamProjects(): Promise<TeamProject[]> {
    return invoke<TeamProject[]>("user_list_team_projects", {});
  },
  teamCreate(orgSlug: string, request: CreateTeamRequest): Promise<Team> {
    return invoke<Team>("team_create", { orgSlug, request });
  },
  teamUpdate(orgSlug: string, teamSlug: string, request: UpdateTeamRequest): Promise<Team> {
    return invoke<Team>("team_update", { orgSlug, teamSlug, request });
  },
  teamDelete(orgSlug: string, teamSlug: string): Promise<null> {
    return invoke<null>("team_delete", { orgSlug, teamSlug });
  },
  /**
   * The team's members plus every other organization member who could be added, each tagged with the organization role, in one request (`?include=available`).
   */
  teamListMembers(orgSlug: string, teamSlug: string): Promise<TeamMembersWithAvailable> {
    return invoke<TeamMembersWithAvailable>("team_list_members", { orgSlug, teamSlug });
  },
  teamAddMember(orgSlug: string, teamSlug: string, request: AddTeamMemberRequest): Promise<TeamMember> {
    return invoke<TeamMember>("team_add_member", { orgSlug, teamSlug, request });
  },
  teamUpdateMember(orgSlug: string, teamSlug: string, userId: string, request: UpdateTeamMemberRequest): Promise<null> {
    return invoke<null>("team_update_member", { orgSlug, teamSlug, userId, request });
  },
  teamRemoveMember(orgSlug: string, teamSlug: string, userId: string): Promise<null> {
    return invoke<null>("team_remove_member", { orgSlug, teamSlug, userId });
  },
  teamCreateProject(orgSlug: string, teamSlug: string, teamName: string, request: CreateTeamProjectRequest): Promise<TeamProject> {
    return invoke<TeamProject>("team_create_project", { orgSlug, teamSlug, teamName, request });
  },
  teamUpdateProject(orgSlug: string, teamSlug: string, teamName: string, projectId: string, request: UpdateTeamProjectRequest): Promise<TeamProject> {
    return invoke<TeamProject>("team_update_project", { orgSlug, teamSlug, teamName, projectId, request });
  },
  /**
   * Sets the shared card order of a team's projects (team admins only, enforced by the cloud service). `orderedIds` is the full ordered list; on success the order is also applied to the local `shared_project_cache`.
   */
  teamReorderProjects(orgSlug: string, teamSlug: string, orderedIds: string[]): Promise<null> {
    return invoke<null>("team_reorder_projects", { orgSlug, teamSlug, orderedIds });
  },
  teamDeleteProject(orgSlug: string, teamSlug: string, projectId: string): Promise<null> {
    return invoke<null>("team_delete_project", { orgSlug, teamSlug, projectId });
  },
  teamProjectDraftList(): Promise<TeamProjectDraft[]> {
    return invoke<TeamProjectDraft[]>("team_project_draft_list", {});
  },
  teamProjectDraftSave(projectId: string, orgSlug: string, teamSlug: string, data: JsonValue): Promise<TeamProjectDraft> {
    return invoke<TeamProjectDraft>("team_project_draft_save", { projectId, orgSlug, teamSlug, data });
  },
  teamProjectDraftDelete(projectId: string): Promise<null> {
    return invoke<null>("team_project_draft_delete", { projectId });
  },
  setAutostart(enabled: boolean): Promise<null> {
    return invoke<null>("set_autostart", { enabled });
  },
  getAutostart(): Promise<boolean> {
    return invoke<boolean>("get_autostart", {});
  },
  /**
   * Whether this install can apply updates in place: always on Windows.
   */
  updateSelfSupported(): Promise<boolean> {
    return invoke<boolean>("update_self_supported", {});
  },
  setMinimizeToTray(enabled: boolean): Promise<null> {
    return invoke<null>("set_minimize_to_tray", { enabled });
  },
  getMinimizeToTray(): Promise<boolean> {
    return invoke<boolean>("get_minimize_to_tray", {});
  },
  /**
   * Writes the main window's placement (window-state file and monitor record) to disk at once; the front-end awaits it just before applying an update, whose install ends the process without the exit-time save.
   */
  saveWindowPlacement(): Promise<null> {
    return invoke<null>("save_window_placement", {});
  },
  /**
   * Opens the log folder `~/.brackenfold/logs` (the folder the log is configured to write to) in the file manager.
   */
  openLogsDir(): Promise<null> {
    return invoke<null>("open_logs_dir", {});
  },
  /**
   * Opens a path with the system's default application; only files under `~/.brackenfold/`.
   */
  openPath(path: string): Promise<null> {
    return invoke<null>("open_path", { path });
  },
  /**
   * Reads and clears the one-shot database-recovery notice, set when a damaged or unmigratable `projects.db` was quarantined and recreated at start; the front-end calls it once after sign-in resolves and shows a toast; clearing on read makes the notice appear once per recovery. Null on the normal path.
   */
  takeRecoveryNotice(): Promise<JsonValue | null> {
    return invoke<JsonValue | null>("take_recovery_notice", {});
  },
  getClaudePluginsDiscovery(): Promise<boolean> {
    return invoke<boolean>("get_claude_plugins_discovery", {});
  },
  setClaudePluginsDiscovery(enabled: boolean): Promise<null> {
    return invoke<null>("set_claude_plugins_discovery", { enabled });
  },
  getClaudeMcpPlugin(): Promise<boolean> {
    return invoke<boolean>("get_claude_mcp_plugin", {});
  },
  setClaudeMcpPlugin(enabled: boolean): Promise<null> {
    return invoke<null>("set_claude_mcp_plugin", { enabled });
  },
  /**
   * Whether Claude Code looks installed on this machine (drives the settings hint that the toggle has no effect until it is).
   */
  getClaudeCodeDetected(): Promise<boolean> {
    return invoke<boolean>("get_claude_code_detected", {});
  },
  getRemoteSessionCompat(): Promise<boolean> {
    return invoke<boolean>("get_remote_session_compat", {});
  },
  setRemoteSessionCompat(enabled: boolean): Promise<null> {
    return invoke<null>("set_remote_session_compat", { enabled });
  },
  getHoudiniSearchPaths(): Promise<string[]> {
    return invoke<string[]>("get_houdini_search_paths", {});
  },
  /**
   * Replaces the custom Houdini search-folder list: entries trimmed, blanks dropped, duplicates removed; returns the stored list.
   */
  setHoudiniSearchPaths(paths: string[]): Promise<string[]> {
    return invoke<string[]>("set_houdini_search_paths", { paths });
  },
  getRemoteApiConfig(): Promise<RemoteApiConfig> {
    return invoke<RemoteApiConfig>("get_remote_api_config", {});
  },
  setRemoteApiEnabled(enabled: boolean): Promise<null> {
    return invoke<null>("set_remote_api_enabled", { enabled });
  },
  /**
   * Replaces the remote-control token with a fresh one and returns it; clients with the old token are refused at once; the listener keeps running.
   */
  regenerateRemoteApiToken(): Promise<string> {
    return invoke<string>("regenerate_remote_api_token", {});
  },
  sidefxListBuilds(version: string | null, onlyProduction: boolean | null, organization: string | null): Promise<SideFxBuildsResponse> {
    return invoke<SideFxBuildsResponse>("sidefx_list_builds", { version, onlyProduction, organization });
  },
  sidefxDownloadBuild(product: string, version: string, build: string, platform: string | null, organization: string | null): Promise<string> {
    return invoke<string>("sidefx_download_build", { product, version, build, platform, organization });
  },
  sidefxCancelDownload(downloadId: string): Promise<null> {
    return invoke<null>("sidefx_cancel_download", { downloadId });
  },
  sidefxInstallBuild(downloadId: string, installerPath: string, acceptEula: boolean, version: string, buildNumber: string): Promise<null> {
    return invoke<null>("sidefx_install_build", { downloadId, installerPath, acceptEula, version, buildNumber });
  },
  sidefxHasLauncherCli(): Promise<boolean> {
    return invoke<boolean>("sidefx_has_launcher_cli", {});
  },
  sidefxInstallViaLauncher(downloadId: string, version: string, buildNumber: string): Promise<null> {
    return invoke<null>("sidefx_install_via_launcher", { downloadId, version, buildNumber });
  },
  /**
   * SideFX platform id of this host (such as "win64", "macosx_arm64", "linux"), so the front-end can offer the debug-symbol install on Windows only.
   */
  sidefxGetPlatformId(): Promise<string> {
    return invoke<string>("sidefx_get_platform_id", {});
  },
  /**
   * Installs the debug symbols (PDBs) of an installed Houdini build: finds the install root of `version` through installation discovery, downloads the build's separate symbols zip (SideFX's `pdb_download_url`) and extracts it into the install. Any install (Launcher or direct download); a clear error when the build or platform has no symbols archive or the install is not found.
   */
  sidefxInstallSymbols(version: string, buildNumber: string, organization: string | null): Promise<null> {
    return invoke<null>("sidefx_install_symbols", { version, buildNumber, organization });
  },
  sessionsList(): Promise<SessionView[]> {
    return invoke<SessionView[]>("sessions_list", {});
  },
  /**
   * Best-effort terminate: the session's wait thread (or the reaper) records the exit and the reaper then drops the entry.
   */
  sessionsKill(sessionId: string): Promise<null> {
    return invoke<null>("sessions_kill", { sessionId });
  },
  /**
   * Kills and relaunches the session's project through the same path as the tray and in-app launch. `useDevOverrides` omitted = the mode the session was started with; the restart reopens the session's scene (`hipFile`).
   */
  sessionsRestart(sessionId: string, useDevOverrides: boolean | null): Promise<LaunchResult> {
    return invoke<LaunchResult>("sessions_restart", { sessionId, useDevOverrides });
  },
  /**
   * Brings the session's Houdini window to the foreground, found by process id, never by title.
   */
  sessionsFocus(sessionId: string): Promise<null> {
    return invoke<null>("sessions_focus", { sessionId });
  },
  /**
   * Advisory list of autosave, backup and crash files Houdini may have left behind; not tied to one session (shown with ended sessions).
   */
  sessionsListAutosaves(): Promise<RecoveryCandidate[]> {
    return invoke<RecoveryCandidate[]>("sessions_list_autosaves", {});
  },
  /**
   * Copies a recognised autosave to a new sibling file and returns its path; never overwrites anything and leaves the autosave itself untouched; `path` must be one the scan reported.
   */
  sessionsRecover(path: string): Promise<string> {
    return invoke<string>("sessions_recover", { path });
  },
  /**
   * Sets or clears a session's custom name: empty or whitespace clears it (as null); names are trimmed and capped. Used by the Sessions tab and by agents through the remote-control API.
   */
  sessionsSetName(sessionId: string, name: string | null): Promise<null> {
    return invoke<null>("sessions_set_name", { sessionId, name });
  },
  /**
   * Generic JSON-RPC passthrough into the session's live Houdini through the bridge: `method` and `params` go straight to the bridge's method catalogue (`admin.ping`, `scene.*`, `nodes.*`, `parms.*`, `viewport.*`, `apex.*`, `exec.python`, ...) and the JSON-RPC `result` comes back verbatim. Token-gated and policy-checked by the bridge; only sessions this application spawned are addressable.
   */
  sessionsBridgeCall(sessionId: string, method: string, params: JsonValue | null): Promise<JsonValue> {
    return invoke<JsonValue>("sessions_bridge_call", { sessionId, method, params });
  },
  /**
   * Convenience over `sessions_bridge_call` for `exec.python`: runs Python inside the session's Houdini and returns captured stdout and stderr with the trailing expression's result or the in-Houdini traceback.
   */
  sessionsExecPython(sessionId: string, code: string): Promise<BridgeExec> {
    return invoke<BridgeExec>("sessions_exec_python", { sessionId, code });
  },
  /**
   * Full sync: fetches all team projects, upserts them into the local cache and returns the cached set with the ids of the projects whose version changed.
   */
  syncSharedProjects(orgSlug: string): Promise<SyncResult> {
    return invoke<SyncResult>("sync_shared_projects", { orgSlug });
  },
  /**
   * Starts the background sync loop for the organization.
   */
  startBackgroundSync(orgSlug: string, intervalSeconds: number | null): Promise<null> {
    return invoke<null>("start_background_sync", { orgSlug, intervalSeconds });
  },
  /**
   * Stops the background sync loop.
   */
  stopBackgroundSync(): Promise<null> {
    return invoke<null>("stop_background_sync", {});
  },
};

export const events = {
  authSuccessEvent: typedEvent<AuthSuccessEvent>("auth-success-event"),
  checkForUpdatesEvent: typedEvent<CheckForUpdatesEvent>("check-for-updates-event"),
  cropperErrorEvent: typedEvent<CropperErrorEvent>("cropper-error-event"),
  cropperOpenEvent: typedEvent<CropperOpenEvent>("cropper-open-event"),
  cropperResultEvent: typedEvent<CropperResultEvent>("cropper-result-event"),
  devBuildLaunchError: typedEvent<DevBuildLaunchError>("dev-build-launch-error"),
  devBuildLine: typedEvent<DevBuildLine>("dev-build-line"),
  devBuildOutcome: typedEvent<DevBuildOutcome>("dev-build-outcome"),
  devBuildStart: typedEvent<DevBuildStart>("dev-build-start"),
  devPackagesChangedEvent: typedEvent<DevPackagesChangedEvent>("dev-packages-changed-event"),
  launchProgressEvent: typedEvent<LaunchProgressEvent>("launch-progress-event"),
  oAuthError: typedEvent<OAuthError>("o-auth-error"),
  packageScriptFinishedEvent: typedEvent<PackageScriptFinishedEvent>("package-script-finished-event"),
  packageSyncProgressEvent: typedEvent<PackageSyncProgressEvent>("package-sync-progress-event"),
  preparationProgressEvent: typedEvent<PreparationProgressEvent>("preparation-progress-event"),
  projectPackagesMissingEvent: typedEvent<ProjectPackagesMissingEvent>("project-packages-missing-event"),
  projectsChangedEvent: typedEvent<ProjectsChangedEvent>("projects-changed-event"),
  restartRequestedEvent: typedEvent<RestartRequestedEvent>("restart-requested-event"),
  scriptFinishedEvent: typedEvent<ScriptFinishedEvent>("script-finished-event"),
  sessionChangedEvent: typedEvent<SessionChangedEvent>("session-changed-event"),
  sharedProjectUpdatedEvent: typedEvent<SharedProjectUpdatedEvent>("shared-project-updated-event"),
  sideFxProgressEvent: typedEvent<SideFxProgressEvent>("side-fx-progress-event"),
  uploadProgressEvent: typedEvent<UploadProgressEvent>("upload-progress-event"),
  zelCacheReconciledEvent: typedEvent<ZelCacheReconciledEvent>("zel-cache-reconciled-event"),
};

export type AddTeamMemberRequest = {
  userId: string;
  role: string;
};

/**
 * The application-level error every command returns.
 */
export type AppError = {
  /**
   * The error's category.
   */
  code: ErrorCode;
  /**
   * Human-readable message.
   */
  message: string;
  /**
   * The response status that goes with the error, where there is one.
   */
  status?: number | null;
  /**
   * Structured details for the cases listed under `AppErrorDetails`.
   */
  details?: AppErrorDetails | null;
};

/**
 * Typed error payloads for the cases where the front-end recovers.
 */
export type AppErrorDetails = { kind: "houdini_build_unavailable" } & {
  /**
   * The Houdini version the project pins.
   */
  requestedVersion: string;
  /**
   * The builds listing's series key (for example "22.0").
   */
  versionKey: string;
  /**
   * The available builds of the same series.
   */
  availableBuilds: SideFxBuild[];
} | { kind: "package_not_publishable" } & {
  /**
   * The packages that block the save.
   */
  blockers: PublishBlocker[];
} | { kind: "payload_too_large" } & {
  /**
   * The size the client sent; null when unknown.
   */
  sizeBytes: number | null;
  /**
   * The service's limit; null when unknown.
   */
  maxBytes: number | null;
} | { kind: "sidefx_not_linked" } & {
  /**
   * false when the account was never linked ("Link SideFX"); true when the
   * stored link was refused ("Re-link SideFX").
   */
  reauth: boolean;
};

/**
 * Sent when the sign-in deep-link callback completed.
 */
export type AuthSuccessEvent = null;

export type AvailableTeamMember = {
  userId: string;
  email: string;
  name: string | null;
  avatarUrl: string | null;
  organizationRole: string;
  joinedAt: string | null;
};

export type BfSetupResult = {
  envVars: { [key in string]: HookEnvVar };
};

/**
 * The result of running Python inside a session: captured output and the trailing
 * expression's value, or the exception and traceback when the code raised.
 */
export type BridgeExec = {
  stdout: string;
  stderr: string;
  /**
   * Value of the trailing expression
   */
  result?: JsonValue | null;
  /**
   * The exception message when the code raised
   */
  error?: string | null;
  /**
   * The Python traceback when the code raised
   */
  traceback?: string | null;
};

/**
 * Sent when the user chooses "Check for Updates" in the tray menu.
 */
export type CheckForUpdatesEvent = null;

export type CompatibilityResult = {
  compatible: boolean;
  reason: string | null;
  requiredHoudiniVersion: string | null;
};

export type CreatePackageRequest = {
  title: string;
  shortDescription: string | null;
  richDescription: string | null;
  organization: string | null;
};

export type CreateProjectRequest = {
  name: string;
  description: string | null;
  houdiniVersion: string;
  platform: Platform | null;
  houdiniPath: string | null;
  scenePath: string | null;
  hipPath: string | null;
  envVars: { [key in string]: string } | null;
  envVarMethods: { [key in string]: EnvVarMethod } | null;
  packageIds: string[] | null;
  disabledPackageIds: string[] | null;
  disabledEnvVars: string[] | null;
  bannerUrl: string | null;
  splashUrl: string | null;
  organizationSlug: string | null;
  includeDefaultPackage: boolean | null;
};

export type CreateTeamProjectRequest = {
  name: string;
  description?: string | null;
  houdiniVersion?: string | null;
  platform?: Platform | null;
  houdiniPath?: string | null;
  scenePath?: string | null;
  hipPath?: string | null;
  envVars?: { [key in string]: string } | null;
  envVarMethods?: { [key in string]: EnvVarMethod } | null;
  packageIds?: string[] | null;
  disabledPackageIds?: string[] | null;
  disabledEnvVars?: string[] | null;
  bannerUrl?: string | null;
  splashUrl?: string | null;
  includeDefaultPackage?: boolean | null;
};

export type CreateTeamRequest = {
  name: string;
  description?: string | null;
  isPrivate?: boolean | null;
};

export type CreatorPackage = {
  path: string;
  title: string;
  status: string;
  shortDescription: string | null;
  richDescription: string | null;
  createdAt: string | null;
  updatedAt: string | null;
  thumbnailUrl: string | null;
};

export type CreatorVersion = {
  id: string;
  versionNumber: string;
  isActive: boolean;
  changelog: string | null;
  houdiniMinVersion: string | null;
  houdiniMaxVersion: string | null;
  createdAt: string;
};

export type Credentials = {
  accessToken: string;
  refreshToken: string;
  /**
   * Unix time in seconds
   */
  expiresAt: number;
  tokenType: string;
  user: CredentialsUser;
};

export type CredentialsUser = {
  id: string;
  email: string;
  username: string | null;
  avatarUrl: string | null;
};

/**
 * A crop failure, from the cropper window to the main window.
 */
export type CropperErrorEvent = {
  requestId: string;
  message: string;
};

/**
 * Tells the cropper window which file to load and at which aspect.
 */
export type CropperOpenEvent = {
  requestId: string;
  filePath: string;
  fileName: string;
  aspect: number;
};

/**
 * The cropped image, from the cropper window to the main window; nulls on cancel.
 */
export type CropperResultEvent = {
  requestId: string;
  base64: string | null;
  fileName: string | null;
};

/**
 * A dev launch failed after its build had succeeded.
 */
export type DevBuildLaunchError = {
  message: string;
  seq: number;
};

/**
 * One line of build output.
 */
export type DevBuildLine = {
  /**
   * "stdout", "stderr" or "info"
   */
  stream: string;
  text: string;
  seq: number;
};

/**
 * The terminal event of a build, also the result of `build_dev_packages`.
 */
export type DevBuildOutcome = {
  ran: boolean;
  success: boolean;
  packagesBuilt: number;
  failedPackage: string | null;
  logPath: string | null;
  seq: number;
};

/**
 * The current build's events for the console to replay: start, lines, outcome, then the
 * launch error.
 */
export type DevBuildSnapshot = {
  start: DevBuildStart | null;
  lines: DevBuildLine[];
  outcome: DevBuildOutcome | null;
  launchError: DevBuildLaunchError | null;
  /**
   * Oldest lines of this build no longer kept
   */
  droppedLines: number;
};

/**
 * Emitted once a build actually begins, so the console clears the previous output.
 */
export type DevBuildStart = {
  packages: number;
  profile: string;
  seq: number;
};

export type DevPackage = {
  name: string;
  targetId: string;
  path: string;
  createdAt: string;
};

/**
 * Sent when a project's dev-package links were changed outside the window,
 * so the page reads them again.
 */
export type DevPackagesChangedEvent = {
  targetId: string;
};

/**
 * How an environment variable combines with the existing value
 */
export type EnvVarMethod = "set" | "prepend" | "append";

/**
 * Structured error codes for the frontend
 */
export type ErrorCode = "unauthorized" | "api_error" | "database_error" | "filesystem_error" | "package_error" | "houdini_error" | "network_error" | "validation_error" | "rate_limited" | "internal_error" | "payload_too_large" | "sidefx_not_linked";

/**
 * Captured when a session's process ends.
 */
export type ExitInfo = {
  /**
   * Exit code when known; null when the exit could not be observed
   */
  code: number | null;
  /**
   * "clean", "crash", "killed" (stopped by the user) or "unknown"
   */
  kind: string;
  /**
   * ISO 8601 UTC
   */
  at: string;
};

/**
 * An error the front-end met, written to the log under the target "frontend".
 */
export type FrontendError = {
  title: string;
  message: string;
  /**
   * Free-form structured context
   */
  context?: JsonValue | null;
};

export type FullUserProfile = {
  id: string;
  email: string;
  username: string | null;
  name: string | null;
  avatarUrl: string | null;
  bio: string | null;
  portfolioUrl: string | null;
  isCreator: boolean | null;
  creatorId: string | null;
  createdAt: string | null;
  updatedAt: string | null;
};

export type HookEnvVar = {
  value: string;
  method: EnvVarMethod;
};

/**
 * Which Houdini edition a project launches with on this machine; never synced.
 * "auto" forces none and takes the first executable that matches.
 */
export type HoudiniEdition = "auto" | "core" | "fx" | "indie" | "apprentice";

export type HoudiniInstallation = {
  version: string;
  path: string;
  buildNumber: string;
  platform: Platform;
  isValid: boolean;
  managed: boolean;
  symbolsPresent: boolean | null;
};

export type HythonResult = {
  /**
   * Null when the run was killed on time-out
   */
  exit_code: number | null;
  stdout: string;
  stderr: string;
  timed_out: boolean;
  mem_killed: boolean;
  peak_memory_mb: number;
  duration_ms: number;
  hython_path: string;
  /**
   * The packages the run kept at their installed version because the registries could not be asked ("{name}@{version}")
   */
  kept_installed_packages?: string[] | null;
};

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key in string]: JsonValue };

/**
 * A coarse step of a Houdini launch; errors end the call with an `AppError`.
 */
export type LaunchPhase = "syncing" | "building" | "preparing" | "resolving" | "launching" | "complete";

export type LaunchProgressEvent = {
  projectId: string;
  phase: LaunchPhase;
  message: string;
};

export type LaunchResult = {
  success: boolean;
  processId: number | null;
  error: string | null;
  logPath: string | null;
  reportPath: string | null;
  keptInstalledPackages?: string[] | null;
};

/**
 * An unpublished package folder a personal project loads on every launch
 */
export type LocalPackage = {
  name: string;
  targetId: string;
  path: string;
  createdAt: string;
};

export type LocalPackageInfo = {
  name: string;
  /**
   * creator/slug from the manifest; empty without one
   */
  identifier: string;
  version: string;
  description: string | null;
  path: string;
  hasManifest: boolean;
};

/**
 * Sent to the front-end on any sign-in failure. `code` is upper snake case from the token
 * endpoint and lower snake case from the sign-in callback page.
 */
export type OAuthError = {
  code: string;
  description: string | null;
};

export type OrgLibraryItem = {
  path: string;
  packageTitle: string;
  creatorName: string | null;
  licenseType: string | null;
  purchasedAt: string | null;
  isCreatorOwned: boolean | null;
  thumbnailUrl: string | null;
  /**
   * Why the member sees the item, as the service tags it
   */
  assignedFrom: string | null;
};

/**
 * Result returned to the frontend: non-personal orgs + the personal org (if any)
 */
export type OrgListResult = {
  organizations: Organization[];
  personalOrg: Organization | null;
};

export type Organization = {
  name: string;
  slug: string;
  description: string | null;
  avatarUrl: string | null;
  memberCount: number | null;
  isPersonal: boolean;
  role: string | null;
  createdAt: string | null;
  updatedAt: string | null;
};

export type PackResult = {
  archivePath: string;
  sha256: string;
  signature: string | null;
  keyId: string | null;
  /**
   * The creator/slug identifier, not the manifest's display name
   */
  name: string;
  version: string;
  sizeBytes: number;
};

/**
 * Everything the project edit form needs to know about a project's packages, from one
 * resolution pass: their environment variables and their `bf_` hooks.
 */
export type PackageDiscovery = {
  envVars: PackageEnvVar[];
  /**
   * Hook names by scoped package path; packages without hooks are left out
   */
  hooks: { [key in string]: string[] };
};

export type PackageEnvVar = {
  key: string;
  /**
   * "set", "prepend" or "append"
   */
  method: string;
  /**
   * As written in the manifest, placeholders unexpanded
   */
  value: string;
  /**
   * Scoped package path (creator/slug)
   */
  packageName: string;
  required: boolean;
};

/**
 * One broken entry of a package list, with the newest usable version to offer instead.
 */
export type PackageIssue = {
  spec: string;
  slug: string;
  pinnedVersion: string | null;
  kind: PackageIssueKind;
  latestVersion: string | null;
};

/**
 * Why an entry of a package list can no longer be installed as written.
 */
export type PackageIssueKind = "packageUnavailable" | "versionUnavailable" | "versionYanked" | "noUsableVersion";

export type PackageManifestInfo = {
  path: string;
  name: string;
  version: string;
  description: string | null;
  houdiniMin: string | null;
  houdiniMax: string | null;
};

export type PackageScriptFinishedEvent = {
  /**
   * "path:{folder}" or "inst:{name}@{version}"
   */
  sourceKey: string;
  scriptName: string;
  /**
   * Null when the run ended without one or was cancelled
   */
  exitCode: number | null;
  success: boolean;
};

export type PackageScripts = {
  packageName: string;
  packageVersion: string;
  scripts: ScriptEntry[];
};

export type PackageScriptsSource = { type: "path" } & {
  /**
   * A dev package: its `zel.toml` is read from this folder.
   */
  path: string;
} | { type: "installed" } & {
  name: string;
  version: string;
};

export type PackageSyncProgressEvent = {
  projectId: string;
  /**
   * "changed": a background sync found the project's packages changed on the server; its next prepare or launch installs them
   */
  status: string;
  message: string;
};

/**
 * Result of verifying a package list.
 */
export type PackageVerifyReport = {
  issues: PackageIssue[];
  /**
   * Package requests whose lookup failed for a transport reason; never offered for removal
   */
  unchecked: string[];
};

export type Platform = "macos" | "windows" | "linux";

/**
 * A step of a project preparation; errors end the call with an `AppError`.
 */
export type PreparationPhase = "checking" | "fetching_builds" | "downloading" | "verifying" | "installing_houdini" | "syncing_packages" | "complete";

export type PreparationProgressEvent = {
  projectId: string;
  phase: PreparationPhase;
  message: string;
  /**
   * Percent, 0 to 100
   */
  progress?: number | null;
  bytesDownloaded?: number | null;
  totalBytes?: number | null;
};

/**
 * The profiler that wraps a launch.
 */
export type ProfilerKind = "nsys" | "vtune" | "custom";

/**
 * A profiler wrapper for a launch.
 */
export type ProfilerSpec = {
  kind: ProfilerKind;
  /**
   * The profiler executable; required for "custom"
   */
  program?: string | null;
  /**
   * Placed after the kind's default arguments, before the Houdini executable
   */
  extraArgs?: string[];
};

export type Project = {
  id: string;
  remoteId: string | null;
  name: string;
  description: string | null;
  houdiniVersion: string;
  platform: Platform | null;
  houdiniPath: string | null;
  scenePath: string | null;
  hipPath: string | null;
  envVars: { [key in string]: string };
  envVarMethods?: { [key in string]: EnvVarMethod };
  packageIds: string[];
  /**
   * Packages the user switched off; they stay in packageIds
   */
  disabledPackageIds?: string[];
  /**
   * Names of envVars the user switched off; values are kept
   */
  disabledEnvVars?: string[];
  bannerUrl: string | null;
  splashUrl: string | null;
  organizationSlug: string | null;
  includeDefaultPackage?: boolean;
  syncStatus: SyncStatus;
  /**
   * Manual card order, ascending; local only
   */
  sortOrder?: number | null;
  lastUsed: string;
  createdAt: string;
  updatedAt: string;
};

/**
 * Sent when a project launches while the packages it declares are not on disk, so the
 * user knows Houdini started without its package environment.
 */
export type ProjectPackagesMissingEvent = {
  projectId: string;
  name: string;
  packageCount: number;
};

/**
 * Sent when a personal project was created, changed or deleted outside the window,
 * so the page lists it and pushes what waits to sync.
 */
export type ProjectsChangedEvent = {
  projectId: string;
};

/**
 * One package that blocks a team-project save.
 */
export type PublishBlocker = {
  /**
   * The caller's package identifier, echoed back ("creator/slug" when
   * well-formed).
   */
  path: string;
  /**
   * The resolved package slug for display; null only when `path` could not be
   * parsed as creator/slug.
   */
  slug: string | null;
  /**
   * The service's reason code, passed through unchanged: "NOT_FOUND",
   * "NOT_PUBLISHED", "ARCHIVED", "PRIVATE_OUTSIDE_ORG",
   * "NOT_ACCESSIBLE_TO_ORG".
   */
  reason: string;
};

export type RecoveryCandidate = {
  path: string;
  /**
   * ISO 8601 UTC
   */
  modified: string;
  sizeBytes: number;
  /**
   * "autosave", "backup" or "crash"
   */
  kind: string;
};

export type RegisterVersionRequest = {
  packagePath: string;
  versionNumber: string;
  archiveUrl: string;
  sha256: string;
  signature: string | null;
  keyId: string | null;
  changelog: string | null;
  houdiniMin: string | null;
  houdiniMax: string | null;
};

export type RemoteApiConfig = {
  enabled: boolean;
  port: number;
  /**
   * Whether the listener is bound now
   */
  running: boolean;
  token: string;
  baseUrl: string;
};

/**
 * Sent when the user chooses "Restart" in the tray menu. The front-end restarts
 * through its own routine so that a staged update is installed first.
 */
export type RestartRequestedEvent = null;

/**
 * A light member record inside a listed team, for avatar stacks.
 */
export type SampleMember = {
  userId: string;
  name: string | null;
  avatarUrl: string | null;
};

export type ScriptEntry = {
  name: string;
  /**
   * The command for this platform
   */
  command: string;
  label: string;
  description: string | null;
};

export type ScriptFinishedEvent = {
  projectId: string;
  packageName: string;
  scriptName: string;
  /**
   * Null when no exit status was obtained, as for a cancelled run
   */
  exitCode: number | null;
  success: boolean;
};

export type ScriptRunResult = {
  /**
   * Whether the script was started
   */
  success: boolean;
};

/**
 * Fired whenever the session registry changes; the front-end lists the sessions again.
 * The payload is null.
 */
export type SessionChangedEvent = null;

/**
 * How the session entered the registry.
 */
export type SessionSource = "spawned" | "adopted";

/**
 * The explicit lifecycle of a session; `activity` is not part of it.
 */
export type SessionState = "starting" | "running" | "unresponsive" | "bridge_unavailable" | "exited" | "crashed";

/**
 * A session of the registry with the readable name of its project.
 */
export type SessionView = {
  sessionId: string;
  /**
   * Minted at spawn and echoed by the in-Houdini agent; no secret
   */
  launchNonce: string;
  pid: number | null;
  /**
   * Absolute path of the spawned executable
   */
  exePath?: string | null;
  /**
   * The in-Houdini RPC port the bridge reported
   */
  port: number | null;
  state: SessionState;
  projectId: string | null;
  hipFile: string | null;
  /**
   * A label set by the user or an agent; overrides the project name
   */
  customName?: string | null;
  /**
   * A label for users and agents, never lifecycle state
   */
  activity: string | null;
  /**
   * ISO 8601 UTC
   */
  lastHeartbeat: string | null;
  source: SessionSource;
  /**
   * ISO 8601 UTC
   */
  startedAt: string;
  exit: ExitInfo | null;
  /**
   * Launched with dev-package overrides linked; missing reads as false
   */
  useDevOverrides?: boolean;
} & {
  projectName: string | null;
  /**
   * False while no bridge call can reach the session: it was re-adopted after a restart and has not checked in again
   */
  bridgeAccess: boolean;
};

/**
 * Cached shared project stored in the local database.
 *
 * `organization_slug` mirrors which organization's `/teams/my-projects` list produced
 * this row - the cloud service addresses organizations by slug only.
 */
export type SharedProjectCache = {
  id: string;
  organizationSlug: string;
  teamName: string | null;
  teamSlug: string | null;
  name: string;
  description: string | null;
  houdiniVersion: string | null;
  platform: Platform | null;
  houdiniPath: string | null;
  scenePath: string | null;
  hipPath: string | null;
  envVars: { [key in string]: string };
  envVarMethods: { [key in string]: EnvVarMethod };
  packageIds: string[];
  disabledPackageIds?: string[];
  disabledEnvVars?: string[];
  bannerUrl: string | null;
  splashUrl: string | null;
  version: number;
  packagesSynced: boolean;
  packagesSyncError: string | null;
  updatedAt: string;
  cachedAt: string;
  includeDefaultPackage: boolean;
  sortOrder?: number | null;
};

export type SharedProjectUpdatedEvent = {
  projectIds: string[];
  orgSlug: string;
};

/**
 * A single Houdini build within a version group
 */
export type SideFxBuild = {
  /**
   * Build number, e.g. "456"
   */
  build: string;
  /**
   * Release date, e.g. "2024-01-15"
   */
  date: string;
  /**
   * Release type: "gold" for production, otherwise a daily build
   */
  release: string;
  /**
   * Build status
   */
  status: string;
};

export type SideFxBuildsResponse = {
  versions: { [key in string]: SideFxVersionGroup };
  platform: string;
  cachedAt: string;
};

/**
 * Progress of a Houdini installer or debug-symbol download or install.
 */
export type SideFxProgressEvent = {
  downloadId: string;
  phase: string;
  progress: number;
  bytesDownloaded: number;
  totalBytes: number;
  message?: string | null;
};

export type SideFxVersionGroup = {
  pythonVersion: string | null;
  builds: SideFxBuild[];
};

/**
 * A storage entry of the active creator: an S3-compatible bucket or a SideFX
 * package-hosting integration, told apart by `type`.
 */
export type Storage = {
  id: string;
  type: string;
  name: string;
  endpointUrl: string | null;
  bucket: string | null;
  region: string | null;
  pathPrefix: string | null;
  publicUrlBase: string | null;
  providerUsername: string | null;
  createdAt: string | null;
  updatedAt: string | null;
};

export type SyncResult = {
  /**
   * Every cached shared project after the sync, by name
   */
  projects: SharedProjectCache[];
  /**
   * Projects whose version changed or that were newly cached
   */
  updatedIds: string[];
};

export type SyncStatus = "synced" | "local" | "modified";

export type Team = {
  id: string;
  name: string;
  slug: string;
  description: string | null;
  isPrivate: boolean | null;
  memberCount: number | null;
  role: string | null;
  sampleMembers: SampleMember[] | null;
  createdAt: string | null;
  updatedAt: string | null;
};

/**
 * Flat shape sent to the frontend
 */
export type TeamMember = {
  userId: string;
  email: string;
  name: string | null;
  avatarUrl: string | null;
  role: string;
  joinedAt: string | null;
};

/**
 * A team's members and every other organization member who could be added.
 */
export type TeamMembersWithAvailable = {
  members: TeamMember[];
  available: AvailableTeamMember[];
};

export type TeamProject = {
  id: string;
  name: string;
  description: string | null;
  teamName: string | null;
  teamSlug: string | null;
  organizationSlug: string | null;
  organizationName: string | null;
  houdiniVersion: string | null;
  platform: Platform | null;
  houdiniPath: string | null;
  scenePath: string | null;
  hipPath: string | null;
  envVars: { [key in string]: string } | null;
  envVarMethods: { [key in string]: EnvVarMethod } | null;
  packageIds: string[] | null;
  /**
   * Packages a team administrator switched off for all members
   */
  disabledPackageIds?: string[];
  disabledEnvVars?: string[];
  bannerUrl: string | null;
  splashUrl: string | null;
  includeDefaultPackage: boolean | null;
  version?: number;
  sortOrder?: number | null;
  createdAt: string | null;
  updatedAt: string | null;
};

/**
 * A pending local edit of a team project, not yet published
 */
export type TeamProjectDraft = {
  projectId: string;
  orgSlug: string;
  teamSlug: string;
  /**
   * The saved edit payload, as a JSON value
   */
  data: JsonValue;
  updatedAt: string;
};

export type UpdateProjectRequest = {
  id: string;
  name: string | null;
  description?: string | null;
  houdiniVersion: string | null;
  platform: Platform | null;
  houdiniPath?: string | null;
  scenePath?: string | null;
  hipPath?: string | null;
  envVars: { [key in string]: string } | null;
  envVarMethods: { [key in string]: EnvVarMethod } | null;
  packageIds: string[] | null;
  disabledPackageIds: string[] | null;
  disabledEnvVars: string[] | null;
  bannerUrl?: string | null;
  splashUrl?: string | null;
  organizationSlug?: string | null;
  includeDefaultPackage: boolean | null;
};

export type UpdateTeamMemberRequest = {
  role: string;
};

export type UpdateTeamProjectRequest = {
  name?: string | null;
  description?: string | null;
  houdiniVersion?: string | null;
  platform?: Platform | null;
  houdiniPath?: string | null;
  scenePath?: string | null;
  hipPath?: string | null;
  envVars?: { [key in string]: string } | null;
  envVarMethods?: { [key in string]: EnvVarMethod } | null;
  packageIds?: string[] | null;
  disabledPackageIds?: string[] | null;
  disabledEnvVars?: string[] | null;
  bannerUrl?: string | null;
  splashUrl?: string | null;
  includeDefaultPackage?: boolean | null;
};

export type UpdateTeamRequest = {
  name?: string | null;
  description?: string | null;
  isPrivate?: boolean | null;
};

/**
 * Progress of a release archive upload; drives the release dialog's progress bar.
 */
export type UploadProgressEvent = {
  /**
   * Bytes sent so far
   */
  sentBytes: number;
  /**
   * Size of the whole upload in bytes
   */
  totalBytes: number;
};

export type UploadResult = {
  url: string;
  bucket: string;
  key: string;
  /**
   * Set when the upload changed the archive's bytes
   */
  sha256?: string | null;
  /**
   * Set when the changed archive was signed again
   */
  signature?: string | null;
  /**
   * First 8 bytes of the verifying key, hex
   */
  keyId?: string | null;
};

export type UserLibraryItem = {
  path: string;
  packageTitle: string;
  creatorName: string | null;
  licenseType: string | null;
  purchasedAt: string | null;
  isCreatorOwned: boolean | null;
  thumbnailUrl: string | null;
};

export type ZelCacheReconciledEvent = {
  /**
   * Number of team projects whose packages-synced flag was reset.
   */
  teamProjectsReset: number;
};

export type ZelPackage = {
  name: string;
  version: string;
  description: string | null;
  author: string | null;
  /**
   * "registry" or "local"
   */
  source: string;
  /**
   * False for a yanked registry version
   */
  compatible: boolean;
  houdiniCompat: string | null;
  /**
   * Null for a universal archive
   */
  platform: string | null;
  createdAt: string | null;
};
