// The table of the 140 front-end commands, in registry order. A command whose subsystem is
// built names its handler here; the others are declared with their types only, and a call to
// one gets the ordinary unknown-command answer until its subsystem is wired.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/auth/credentials.hpp"
#include "desktop/bindings/command_decl.hpp"
#include "desktop/commands/auth/auth_commands.hpp"
#include "desktop/commands/claude/claude_commands.hpp"
#include "desktop/commands/creator/local_package_commands.hpp"
#include "desktop/commands/creator/package_link_commands.hpp"
#include "desktop/commands/creator/publishing_commands.hpp"
#include "desktop/commands/cropper/cropper_commands.hpp"
#include "desktop/commands/houdini/editions.hpp"
#include "desktop/commands/houdini/installation_commands.hpp"
#include "desktop/commands/houdini/platform_id.hpp"
#include "desktop/commands/houdini/sidefx_commands.hpp"
#include "desktop/commands/launch/dev_build_commands.hpp"
#include "desktop/commands/launch/hython_commands.hpp"
#include "desktop/commands/launch/launch_commands.hpp"
#include "desktop/commands/logs/log_commands.hpp"
#include "desktop/commands/logs/logs_window.hpp"
#include "desktop/commands/organizations/organization_commands.hpp"
#include "desktop/commands/packages/package_commands.hpp"
#include "desktop/commands/packages/package_script_commands.hpp"
#include "desktop/commands/packages/registry_commands.hpp"
#include "desktop/commands/project/image_commands.hpp"
#include "desktop/commands/project/project_commands.hpp"
#include "desktop/commands/project/project_scripts.hpp"
#include "desktop/commands/project/readiness_commands.hpp"
#include "desktop/commands/sessions/session_commands.hpp"
#include "desktop/commands/settings/autostart.hpp"
#include "desktop/commands/settings/frontend_error_report.hpp"
#include "desktop/commands/settings/open_folders_commands.hpp"
#include "desktop/commands/settings/recovery_notice.hpp"
#include "desktop/commands/settings/self_update.hpp"
#include "desktop/commands/settings/settings.hpp"
#include "desktop/commands/sync/sync_commands.hpp"
#include "desktop/commands/teams/team_commands.hpp"
#include "desktop/commands/teams/team_project_drafts.hpp"
#include "desktop/commands/window/window_commands.hpp"
#include "desktop/creator/creator_packages.hpp"
#include "desktop/creator/local_package.hpp"
#include "desktop/launch/dev_build_events.hpp"
#include "desktop/launch/hython_result.hpp"
#include "desktop/launch/launch_entry.hpp"
#include "desktop/launch/profiler.hpp"
#include "desktop/packages/bf_setup_result.hpp"
#include "desktop/packages/package_script_types.hpp"
#include "desktop/packages/package_types.hpp"
#include "desktop/packages/scripts_types.hpp"
#include "desktop/projects/verify_types.hpp"
#include "desktop/records/houdini_installation.hpp"
#include "desktop/records/launch_types.hpp"
#include "desktop/records/organizations.hpp"
#include "desktop/records/package_links.hpp"
#include "desktop/records/project.hpp"
#include "desktop/records/sidefx_build.hpp"
#include "desktop/records/team_draft.hpp"
#include "desktop/records/team_project.hpp"
#include "desktop/records/teams.hpp"
#include "desktop/records/user.hpp"
#include "desktop/session/bridge_exec.hpp"
#include "desktop/session/recovery_candidate.hpp"
#include "desktop/session/session_view.hpp"
#include "desktop/settings/settings_types.hpp"
#include "desktop/teams/sync/sync_types.hpp"

namespace desktop::bindings {

std::vector<CommandDef> make_command_table() {
  std::vector<CommandDef> table{
      // Personal projects
      fallible<std::vector<Project>>("get_projects", {}, kAsync, "",
                                     &commands::project::get_projects_command),
      fallible<Project, CreateProjectRequest>("create_project", {"request"}, kAsync, "",
                                              &commands::project::create_project_command),
      fallible<Project, UpdateProjectRequest>("update_project", {"request"}, kAsync, "",
                                              &commands::project::update_project_command),
      fallible<Unit, std::vector<std::string>>("reorder_projects", {"ordered_ids"}, kAsync, "",
                                               &commands::project::reorder_projects_command),
      fallible<Unit, std::string>("delete_project", {"id"}, kAsync, "",
                                  &commands::project::delete_project_command),

      // Launch, `hython` and dev builds
      fallible<LaunchResult, std::string, std::optional<bool>, std::optional<launch::ProfilerSpec>>(
          "launch_project", {"project_id", "use_dev_overrides", "profiler"}, kAsync,
          " Launches Houdini for a project resolved by id through `project_target` (one entry "
          "point for personal and team projects; team projects refresh the cache with the draft "
          "overlay first, as Install does). `useDevOverrides` picks the resolution mode: true "
          "resolves packages with a linked dev override to the developer's workspace, false or "
          "omitted to their published registry versions. A non-null `profiler` spawns Houdini "
          "under that profiler with the normal launch environment; the front-end passes null for a "
          "normal launch.",
          &commands::launch::launch_project_command),
      fallible<launch::HythonResult, std::string, std::optional<std::string>,
               std::optional<std::string>, std::optional<std::vector<std::string>>,
               std::optional<bool>, std::optional<std::uint64_t>, std::optional<std::uint64_t>>(
          "run_hython",
          {"project_id", "code", "script_path", "args", "use_dev_overrides", "timeout_secs",
           "max_memory_mb"},
          kAsync,
          " Runs inline Python or a `.py` file headless under the project's `hython` with the "
          "project's resolved package environment. Exactly one of `code` and `scriptPath`; `args` "
          "become `sys.argv[1:]`; `useDevOverrides` as for `launch_project` (dev packages rebuilt "
          "first and linked). `timeoutSecs` defaults to 120 and is clamped to 1800. `maxMemoryMb` "
          "caps the child's resident memory: omitted = half the physical RAM, 0 = no cap, "
          "otherwise clamped to [256, total RAM]; a breach kills the run and sets `mem_killed`.",
          &commands::launch::run_hython),
      fallible<launch::DevBuildOutcome, std::string, std::optional<std::string>>(
          "build_dev_packages", {"project_id", "profile"}, kAsync,
          " Builds the project's dev-overridden packages for `profile` (default \"release\"), "
          "streaming the dev-build events and a build log. A build failure (non-zero prepack exit) "
          "returns normally with `success` false; only infrastructure failures (the database "
          "cannot be opened) are errors.",
          &commands::launch::build_dev_packages_command),
      fallible<std::string, std::string>(
          "get_dev_build_profile", {"project_id"}, kAsync,
          " The project's stored dev-build profile: \"release\" or \"debug\".",
          &commands::launch::get_dev_build_profile_command),
      fallible<Unit, std::string, std::string>(
          "set_dev_build_profile", {"project_id", "profile"}, kAsync,
          " Stores the project's dev-build profile; only \"release\" and \"debug\" are accepted; "
          "the value becomes `ZEL_BUILD_PROFILE` of a dev launch. \"release\" is stored "
          "explicitly, not deleted.",
          &commands::launch::set_dev_build_profile),
      fallible<std::vector<std::string>>(
          "list_debug_build_projects", {}, kAsync,
          " Ids of the projects set to build \"debug\" on a dev launch, in one call; projects "
          "never toggled or set back to release are absent.",
          &commands::launch::list_debug_build_projects),

      // Project sync with the cloud service
      fallible<std::vector<Project>>(
          "sync_pull_projects", {}, kAsync,
          " Pulls the projects from the cloud service and merges them into the local database: "
          "pages 1 to `totalPages` when the response gives it, else until the first page that is "
          "not full.",
          &commands::project::sync_pull_projects_command),
      fallible<std::vector<Project>>("sync_push_projects", {}, kAsync,
                                     " Pushes locally modified projects to the cloud service.",
                                     &commands::project::sync_push_projects_command),

      // Banner and splash images
      fallible<std::string, std::string>(
          "project_upload_banner", {"file_path"}, kAsync,
          " Uploads a banner image from a file path; returns the public URL.",
          &commands::images::project_upload_banner),
      fallible<std::string, std::string, std::string>(
          "project_upload_banner_bytes", {"file_name", "base64_bytes"}, kAsync,
          " Uploads a banner image given as base64 text: the cropper's cropped buffer has no file, "
          "and a byte array would travel as a JSON number array four times larger.",
          &commands::images::project_upload_banner_bytes),
      fallible<std::string, std::string>("get_banner_download_url", {"banner_url"}, kAsync, "",
                                         &commands::images::get_banner_download_url),
      fallible<std::string, std::string>(
          "project_upload_splash", {"file_path"}, kAsync,
          " Uploads a splash image from a file path; returns the public URL.",
          &commands::images::project_upload_splash),
      fallible<std::string, std::string, std::string>(
          "project_upload_splash_bytes", {"file_name", "base64_bytes"}, kAsync,
          " Same flow as `project_upload_banner_bytes`; used by the cropper after a 16:9 crop.",
          &commands::images::project_upload_splash_bytes),
      fallible<std::string, std::string>("get_splash_download_url", {"splash_url"}, kAsync, "",
                                         &commands::images::get_splash_download_url),
      fallible<std::string, std::string>(
          "read_image_as_data_url", {"file_path"}, kAsync,
          " Reads a local image and returns it as a `data:` URL, for the cropper window, which "
          "only ever sees paths the main window sent it.",
          &commands::read_image_as_data_url),

      // Cropper and logs windows, logs and error reports
      fallible<Unit, std::string, std::string, std::string, double>(
          "cropper_open", {"request_id", "file_path", "file_name", "aspect"}, kAsync,
          " Shows the cropper window and tells it which file to load and at what aspect. Secondary "
          "windows are controlled only through native commands, so the web views need no "
          "permissions on each other.",
          &commands::cropper_open),
      fallible<Unit>("cropper_close", {}, kAsync,
                     " Hides the cropper window: called by the cropper after submit or cancel (its "
                     "result event is already sent) and by the main window as a safety hatch.",
                     &commands::cropper_close),
      fallible<Unit>("logs_open", {}, kAsync,
                     " Shows and focuses the `logs` window (controlled like the cropper window).",
                     &commands::logs_open),
      fallible<Unit>("logs_close", {}, kAsync,
                     " Hides the `logs` window: called by its Close button and by the main window "
                     "as a safety hatch.",
                     &commands::logs_close),
      fallible<std::string, std::optional<std::uint32_t>>(
          "read_app_log", {"max_bytes"}, kAsync,
          " Tail of the desktop log `~/.brackenfold/logs/brackenfold.log`: at most `maxBytes` from "
          "the end (default 256 KiB); \"\" when there is no log yet. No redaction here: records "
          "are redacted before they are written.",
          &commands::read_app_log),
      fallible<std::string>(
          "create_error_report", {}, kAsync,
          " Writes a redacted zip of recent logs and system information under "
          "`~/.brackenfold/logs/error-reports/` and returns its path; home folder, user names, "
          "e-mail addresses and token-shaped strings are stripped and the credential store is "
          "never read. Nothing is sent anywhere.",
          &commands::create_error_report),
      fallible<launch::DevBuildSnapshot>(
          "dev_build_snapshot", {}, kAsync,
          " The current build's buffered events (`DevBuildBuffer`), so the console can replay what "
          "it missed while its web view was throttled.",
          &commands::launch::dev_build_snapshot),
      no_result<settings::FrontendError>("report_frontend_error", {"error"}, kInline, "",
                                         &commands::report_frontend_error),

      // Project preparation, package verification and scripts
      fallible<Unit, std::string>(
          "prepare_project", {"project_id"}, kAsync,
          " Prepares a project for launch: resolves it through `project_target`; team projects "
          "refresh the cache with the draft overlay first. One entry point, so Install and Launch "
          "see the same view.",
          &commands::project::prepare_project_command),
      fallible<projects::PackageVerifyReport, std::vector<std::string>, std::optional<std::string>>(
          "verify_project_packages", {"package_specs", "target_id"}, kAsync,
          " Checks that every package specification of a project can still be installed as "
          "written. Takes the specifications, not a project id, so the edit form can check unsaved "
          "edits and projects not yet created. `targetId` scopes the dev- and local-override "
          "exemption to the project being edited; null in create mode.",
          &commands::project::verify_project_packages),
      fallible<std::vector<packages::PackageScripts>, std::string>(
          "get_project_scripts", {"project_id"}, kAsync,
          " Lists the scripts of the packages installed in a project. `projectId` is a personal "
          "project (a UUID in the `projects` table) or a team project (a CUID2, only in "
          "`shared_project_cache`); the project folder is keyed by the id alone.",
          &commands::get_project_scripts),
      fallible<packages::ScriptRunResult, std::string, std::string, std::string>(
          "run_project_script", {"project_id", "package_name", "script_name"}, kAsync,
          " Runs a package script in the scope of a project; starts the process, returns at once "
          "and emits \"script-finished-event\" when the script ends.",
          &commands::run_project_script),
      fallible<Unit, std::string, std::string, std::string>(
          "cancel_project_script", {"project_id", "package_name", "script_name"}, kAsync,
          " Cancels a running script by project, package and script name; kills every matching "
          "process (the same script may have been started more than once).",
          &commands::cancel_project_script),
      fallible<packages::PackageScripts, packages::PackageScriptsSource>(
          "get_package_scripts", {"source"}, kAsync,
          " The scripts declared in the `zel.toml` resolved from `source`: an empty list when "
          "there is no `[scripts]` section or no entry applies to this platform; an error when the "
          "manifest is missing or cannot be parsed.",
          &commands::get_package_scripts),
      fallible<packages::ScriptRunResult, packages::PackageScriptsSource, std::string>(
          "run_package_script", {"source", "script_name"}, kAsync,
          " Runs a script of the package identified by `source`, in the package root with "
          "`ZEL_PACKAGE_ROOT` set; returns at once and emits \"package-script-finished-event\" "
          "when the process exits.",
          &commands::run_package_script),
      fallible<Unit, packages::PackageScriptsSource, std::string>(
          "cancel_package_script", {"source", "script_name"}, kAsync,
          " Cancels a running package script; kills every process of the same source and script "
          "name.",
          &commands::cancel_package_script),
      fallible<packages::BfSetupResult, packages::PackageScriptsSource>(
          "package_run_bf_setup", {"source"}, kAsync,
          " Runs the package's `bf_setup` hook and returns the parsed environment-variable "
          "overrides. The hook starts like user scripts (argument vector directly, `cmd /C` only "
          "when the command holds shell metacharacters) with `ZEL_PACKAGE_ROOT` set and the "
          "package folder as working directory; stdout is collected and parsed as JSON, stderr "
          "goes line by line to the desktop log. A non-zero exit (with the code), malformed JSON "
          "(with the parser message) and a missing `bf_setup` script each fail with a "
          "\"package_error\".",
          &commands::package_run_bf_setup),

      // Houdini installations and editions
      fallible<std::vector<HoudiniInstallation>>(
          "discover_houdini_installations", {}, kAsync, "",
          &commands::houdini::discover_houdini_installations_command),
      fallible<HoudiniInstallation, std::string>(
          "validate_houdini_installation", {"path"}, kAsync, "",
          &commands::houdini::validate_houdini_installation_command),
      fallible<Unit, std::string>("uninstall_houdini", {"path"}, kAsync,
                                  " Uninstalls a Houdini installation: its files, and its database "
                                  "record when it is managed.",
                                  &commands::houdini::uninstall_houdini_command),
      fallible<Unit, std::vector<std::string>>(
          "uninstall_houdini_batch", {"paths"}, kAsync,
          " Uninstalls several Houdini installations behind a single elevation prompt.",
          &commands::houdini::uninstall_houdini_batch_command),
      fallible<Unit, std::string, db::HoudiniEdition>(
          "set_project_houdini_edition", {"project_id", "edition"}, kAsync,
          " Sets the per-machine Houdini edition preference of a project (personal or team, keyed "
          "by target id); never synced or shared; `auto` clears it.",
          &commands::houdini::set_project_houdini_edition),
      fallible<std::map<std::string, db::HoudiniEdition>>(
          "list_project_houdini_editions", {}, kAsync,
          " Every project's overridden Houdini edition keyed by target id; projects on `auto` are "
          "absent (the front-end reads a missing key as `auto`).",
          &commands::houdini::list_project_houdini_editions),

      // Package manager
      fallible<std::vector<packages::ZelPackage>>("zel_list_packages", {}, kAsync, "",
                                                  &commands::zel_list_packages),
      fallible<Unit, std::string, std::string>("zel_remove_package",
                                               {"package_name", "package_version"}, kAsync, "",
                                               &commands::zel_remove_package),
      fallible<Unit, std::string, std::string>(
          "zel_open_package_install_dir", {"package_name", "package_version"}, kAsync,
          " Opens the store folder of a package version (`packages/{slug}@{version}`, any "
          "`creator/` prefix stripped) in the file manager. The path comes from the package "
          "manager configuration, never from the caller.",
          &commands::zel_open_package_install_dir),
      fallible<packages::PackageDiscovery, std::vector<std::string>, std::optional<std::string>>(
          "zel_discover_packages", {"package_specs", "target_id"}, kAsync,
          " The environment variables and `bf_*` hooks declared by a project's packages, values "
          "unexpanded (`$ZEL_PACKAGE_ROOT` kept) so the form shows what the author wrote in "
          "`zel.toml`.",
          &commands::zel_discover_packages),
      fallible<std::vector<packages::ZelPackage>, std::string>(
          "zel_search_packages", {"query"}, kAsync, "", &commands::zel_search_packages),
      fallible<std::vector<packages::ZelPackage>, std::string>("zel_get_package_versions",
                                                               {"package_name"}, kAsync, "",
                                                               &commands::zel_get_package_versions),
      fallible<packages::CompatibilityResult, std::string, std::string, std::string>(
          "zel_check_compatibility", {"package_name", "package_version", "houdini_version"}, kAsync,
          "", &commands::zel_check_compatibility),
      fallible<creator::LocalPackageInfo, std::string>("zel_validate_local_package", {"path"},
                                                       kAsync, "",
                                                       &commands::zel_validate_local_package),
      fallible<creator::LocalPackageInfo, std::string, std::string, std::string,
               std::optional<std::string>, std::optional<std::string>, std::optional<std::string>,
               std::optional<std::string>, std::optional<bool>>(
          "zel_init_package",
          {"path", "package_path", "name", "description", "version", "houdini_min", "houdini_max",
           "bare"},
          kAsync, "", &commands::zel_init_package),
      fallible<creator::PackResult, std::string>("zel_pack_package", {"path"}, kAsync, "",
                                                 &commands::zel_pack_package),
      fallible<std::optional<creator::PackageManifestInfo>, std::string>(
          "zel_read_package_manifest", {"path"}, kAsync,
          " A package's `zel.toml`: null means there is no manifest yet (a routine state); an "
          "error means the file exists but cannot be read or parsed.",
          &commands::zel_read_package_manifest),
      fallible<creator::PackageManifestInfo, std::string, std::optional<std::string>,
               std::optional<std::string>, std::optional<std::string>, std::optional<std::string>,
               std::optional<std::string>, std::optional<std::string>>(
          "zel_update_package_manifest",
          {"path", "package_path", "name", "version", "description", "houdini_min", "houdini_max"},
          kAsync, "", &commands::zel_update_package_manifest),

      // Creator packages
      fallible<std::vector<creator::CreatorPackage>>("creator_list_packages", {}, kAsync, "",
                                                     &commands::creator_list_packages),
      fallible<std::vector<creator::CreatorPackage>, std::string>(
          "creator_list_org_packages", {"organization"}, kAsync, "",
          &commands::creator_list_org_packages),
      fallible<creator::CreatorPackage, creator::CreatePackageRequest>(
          "creator_create_package", {"request"}, kAsync, "", &commands::creator_create_package),
      fallible<Unit, creator::RegisterVersionRequest>(
          "creator_register_version", {"request"}, kAsync, "", &commands::creator_register_version),
      fallible<std::vector<creator::CreatorVersion>, std::string>(
          "creator_list_package_versions", {"package_path"}, kAsync, "",
          &commands::creator_list_package_versions),
      fallible<Unit, std::string, std::string, bool>("creator_yank_version",
                                                     {"package_path", "version_id", "yank"}, kAsync,
                                                     "", &commands::creator_yank_version),
      fallible<Unit, std::string, std::string>("creator_delete_version",
                                               {"package_path", "version_id"}, kAsync, "",
                                               &commands::creator_delete_version),

      // Dev and local package links
      fallible<std::vector<DevPackage>, std::string>("list_dev_packages", {"target_id"}, kAsync, "",
                                                     &commands::list_dev_packages),
      fallible<std::vector<DevPackage>>(
          "list_all_dev_packages", {}, kAsync,
          " Every dev override across all targets, for views that map a path back to its package "
          "name without knowing the target.",
          &commands::list_all_dev_packages),
      fallible<DevPackage, std::string, std::string, std::string>(
          "add_dev_package", {"name", "path", "target_id"}, kAsync, "", &commands::add_dev_package),
      fallible<Unit, std::string, std::string>("remove_dev_package", {"name", "target_id"}, kAsync,
                                               "", &commands::remove_dev_package),
      fallible<Unit, std::string>(
          "open_dev_package_dir",
          {"name"}, kAsync,
          " Opens a package's linked dev folder in the file manager; the path comes from the "
          "`dev_packages` table (the first matching row of any target), never from the front-end.",
          &commands::open_dev_package_dir),
      fallible<std::vector<LocalPackage>, std::string>("list_local_packages", {"target_id"}, kAsync,
                                                       "", &commands::list_local_packages),
      fallible<LocalPackage, std::string, std::string>(
          "add_local_package", {"path", "target_id"}, kAsync,
          " Links a local Houdini package folder to a personal project: writes a minimal "
          "`zel.toml` when there is none, then stores the link under the package's `creator/slug` "
          "identifier; a different folder already linked under that identifier is refused.",
          &commands::add_local_package),
      fallible<Unit, std::string, std::string>("remove_local_package", {"name", "target_id"},
                                               kAsync, "", &commands::remove_local_package),
      fallible<Unit, std::string, std::string>(
          "open_local_package_dir", {"name", "target_id"}, kAsync,
          " Opens a linked local package's folder in the file manager; the path comes from the "
          "`local_packages` table, never from the front-end.",
          &commands::open_local_package_dir),

      // Sign-in, user, organizations and storage
      fallible<std::string>("auth_login_initiate", {}, kAsync, "",
                            &commands::auth::auth_login_initiate_command),
      // Both served with the token fields empty: the front-end only tests for presence, and the
      // tokens never reach a page.
      fallible<Credentials>("auth_refresh_token", {}, kAsync, "",
                            &commands::auth::auth_refresh_token_command),
      fallible<std::optional<Credentials>>("get_credentials", {}, kAsync, "",
                                           &commands::auth::get_credentials_for_page),
      fallible<Unit>("clear_credentials", {}, kAsync, "",
                     &commands::auth::clear_credentials_command),
      fallible<FullUserProfile>("user_get_profile", {}, kAsync, "",
                                &commands::auth::user_get_profile_command),
      fallible<std::vector<UserLibraryItem>>("user_get_library", {}, kAsync, "",
                                             &commands::auth::user_get_library_command),
      fallible<OrgListResult>("org_list", {}, kAsync, "",
                              &commands::organizations::org_list_command),
      fallible<std::vector<OrgLibraryItem>, std::string>(
          "org_get_library", {"slug"}, kAsync,
          " The current user's effective packages within an organization: organization-wide "
          "purchases, the organization creator's published packages, the packages assigned to the "
          "caller and synthesized default-package entries (the per-member view).",
          &commands::organizations::org_get_library_command),
      fallible<std::vector<Storage>, std::optional<std::string>>(
          "list_storage", {"organization"}, kAsync,
          " Storage entries of the active creator: `organization` (a slug) scopes to that "
          "organization's creator, omitted for the user's own; both S3-compatible and SideFX-typed "
          "entries are returned (callers filter by `type`).",
          &commands::organizations::list_storage_command),
      fallible<UploadResult, std::string, std::string, std::string>(
          "upload_to_storage", {"storage_id", "archive_path", "filename"}, kAsync,
          " Uploads a packed archive through a presigned PUT URL issued by the cloud service; the "
          "body streams straight to the storage provider and `requiredHeaders` are echoed verbatim "
          "so the SigV4 signature matches. Any S3-typed storage.",
          &commands::upload_to_storage),
      fallible<UploadResult, std::string, std::string, std::string>(
          "upload_to_sidefx_storage", {"storage_id", "archive_path", "package_name"}, kAsync, "",
          &commands::upload_to_sidefx_storage),

      // Teams and team projects
      fallible<std::vector<Team>, std::string>("team_list", {"org_slug"}, kAsync, "",
                                               &commands::teams::team_list_command),
      fallible<std::vector<TeamProject>, std::string>(
          "team_list_my_projects", {"org_slug"}, kAsync, "",
          &commands::teams::team_list_my_projects_command),
      fallible<std::vector<TeamProject>>(
          "user_list_team_projects", {},
          kAsync,
          " Every team project the caller can see across all organizations; each item carries "
          "`organizationSlug` and `organizationName`.",
          &commands::teams::user_list_team_projects_command),
      fallible<Team, std::string, CreateTeamRequest>("team_create", {"org_slug", "request"}, kAsync,
                                                     "", &commands::teams::team_create_command),
      fallible<Team, std::string, std::string, UpdateTeamRequest>(
          "team_update", {"org_slug", "team_slug", "request"}, kAsync, "",
          &commands::teams::team_update_command),
      fallible<Unit, std::string, std::string>("team_delete", {"org_slug", "team_slug"}, kAsync, "",
                                               &commands::teams::team_delete_command),
      fallible<TeamMembersWithAvailable, std::string, std::string>(
          "team_list_members", {"org_slug", "team_slug"}, kAsync,
          " The team's members plus every other organization member who could be added, each "
          "tagged with the organization role, in one request (`?include=available`).",
          &commands::teams::team_list_members_command),
      fallible<TeamMember, std::string, std::string, AddTeamMemberRequest>(
          "team_add_member", {"org_slug", "team_slug", "request"}, kAsync, "",
          &commands::teams::team_add_member_command),
      fallible<Unit, std::string, std::string, std::string, UpdateTeamMemberRequest>(
          "team_update_member", {"org_slug", "team_slug", "user_id", "request"}, kAsync, "",
          &commands::teams::team_update_member_command),
      fallible<Unit, std::string, std::string, std::string>(
          "team_remove_member", {"org_slug", "team_slug", "user_id"}, kAsync, "",
          &commands::teams::team_remove_member_command),
      fallible<TeamProject, std::string, std::string, std::string, CreateTeamProjectRequest>(
          "team_create_project", {"org_slug", "team_slug", "team_name", "request"}, kAsync, "",
          &commands::teams::team_create_project_command),
      fallible<TeamProject, std::string, std::string, std::string, std::string,
               UpdateTeamProjectRequest>(
          "team_update_project", {"org_slug", "team_slug", "team_name", "project_id", "request"},
          kAsync, "", &commands::teams::team_update_project_command),
      fallible<Unit, std::string, std::string, std::vector<std::string>>(
          "team_reorder_projects", {"org_slug", "team_slug", "ordered_ids"}, kAsync,
          " Sets the shared card order of a team's projects (team admins only, enforced by the "
          "cloud service). `orderedIds` is the full ordered list; on success the order is also "
          "applied to the local `shared_project_cache`.",
          &commands::teams::team_reorder_projects_command),
      fallible<Unit, std::string, std::string, std::string>(
          "team_delete_project", {"org_slug", "team_slug", "project_id"}, kAsync, "",
          &commands::teams::team_delete_project_command),

      // Team project drafts
      fallible<std::vector<TeamProjectDraft>>("team_project_draft_list", {}, kAsync, "",
                                              &commands::team_project_draft_list),
      fallible<TeamProjectDraft, std::string, std::string, std::string, nlohmann::json>(
          "team_project_draft_save", {"project_id", "org_slug", "team_slug", "data"}, kAsync, "",
          &commands::team_project_draft_save),
      fallible<Unit, std::string>("team_project_draft_delete", {"project_id"}, kAsync, "",
                                  &commands::team_project_draft_delete),

      // Settings
      fallible<Unit, bool>("set_autostart", {"enabled"}, kAsync, "", &commands::set_autostart),
      fallible<bool>("get_autostart", {}, kAsync, "", &commands::get_autostart),
      fallible<bool>("update_self_supported", {}, kAsync,
                     " Whether this install can apply updates in place: always on Windows.",
                     &commands::update_self_supported),
      fallible<Unit, bool>("set_minimize_to_tray", {"enabled"}, kAsync, "",
                           &commands::set_minimize_to_tray),
      fallible<bool>("get_minimize_to_tray", {}, kAsync, "", &commands::get_minimize_to_tray),
      fallible<Unit>("save_window_placement", {}, kAsync,
                     " Writes the main window's placement (window-state file and monitor record) "
                     "to disk at once; the front-end awaits it just before applying an update, "
                     "whose install ends the process without the exit-time save.",
                     &commands::save_window_placement),
      fallible<Unit>("open_logs_dir", {}, kAsync,
                     " Opens the log folder `~/.brackenfold/logs` (the folder the log is "
                     "configured to write to) in the file manager.",
                     &commands::open_logs_dir),
      fallible<Unit, std::string>("open_path", {"path"}, kAsync,
                                  " Opens a path with the system's default application; only files "
                                  "under `~/.brackenfold/`.",
                                  &commands::open_path),
      fallible<std::optional<nlohmann::json>>(
          "take_recovery_notice", {}, kAsync,
          " Reads and clears the one-shot database-recovery notice, set when a damaged or "
          "unmigratable `projects.db` was quarantined and recreated at start; the front-end calls "
          "it once after sign-in resolves and shows a toast; clearing on read makes the notice "
          "appear once per recovery. Null on the normal path.",
          &commands::take_recovery_notice),
      fallible<bool>("get_claude_plugins_discovery", {}, kAsync, "",
                     &commands::get_claude_plugins_discovery),
      fallible<Unit, bool>("set_claude_plugins_discovery", {"enabled"}, kAsync, "",
                           &commands::set_claude_plugins_discovery),
      fallible<bool>("get_claude_mcp_plugin", {}, kAsync, "", &commands::get_claude_mcp_plugin),
      fallible<Unit, bool>("set_claude_mcp_plugin", {"enabled"}, kAsync, "",
                           &commands::set_claude_mcp_plugin),
      fallible<bool>("get_claude_code_detected", {}, kAsync,
                     " Whether Claude Code looks installed on this machine (drives the settings "
                     "hint that the toggle has no effect until it is).",
                     &commands::get_claude_code_detected_command),
      fallible<bool>("get_remote_session_compat", {}, kAsync, "",
                     &commands::get_remote_session_compat),
      fallible<Unit, bool>("set_remote_session_compat", {"enabled"}, kAsync, "",
                           &commands::set_remote_session_compat),
      fallible<std::vector<std::string>>("get_houdini_search_paths", {}, kAsync, "",
                                         &commands::get_houdini_search_paths),
      fallible<std::vector<std::string>, std::vector<std::string>>(
          "set_houdini_search_paths", {"paths"}, kAsync,
          " Replaces the custom Houdini search-folder list: entries trimmed, blanks dropped, "
          "duplicates removed; returns the stored list.",
          &commands::set_houdini_search_paths),
      fallible<settings::RemoteApiConfig>("get_remote_api_config", {}, kAsync, "",
                                          &commands::get_remote_api_config),
      fallible<Unit, bool>("set_remote_api_enabled", {"enabled"}, kAsync, "",
                           &commands::set_remote_api_enabled),
      fallible<std::string>(
          "regenerate_remote_api_token", {}, kAsync,
          " Replaces the remote-control token with a fresh one and returns it; clients with the "
          "old token are refused at once; the listener keeps running.",
          &commands::regenerate_remote_api_token),

      // SideFX builds
      fallible<SideFxBuildsResponse, std::optional<std::string>, std::optional<bool>,
               std::optional<std::string>>("sidefx_list_builds",
                                           {"version", "only_production", "organization"}, kAsync,
                                           "", &commands::houdini::sidefx_list_builds),
      fallible<std::string, std::string, std::string, std::string, std::optional<std::string>,
               std::optional<std::string>>(
          "sidefx_download_build", {"product", "version", "build", "platform", "organization"},
          kAsync, "", &commands::houdini::sidefx_download_build),
      fallible<Unit, std::string>("sidefx_cancel_download", {"download_id"}, kAsync, "",
                                  &commands::houdini::sidefx_cancel_download),
      fallible<Unit, std::string, std::string, bool, std::string, std::string>(
          "sidefx_install_build",
          {"download_id", "installer_path", "accept_eula", "version", "build_number"}, kAsync, "",
          &commands::houdini::sidefx_install_build),
      plain<bool>("sidefx_has_launcher_cli", {}, kAsync, "",
                  &commands::houdini::sidefx_has_launcher_cli),
      fallible<Unit, std::string, std::string, std::string>(
          "sidefx_install_via_launcher", {"download_id", "version", "build_number"}, kAsync, "",
          &commands::houdini::sidefx_install_via_launcher),
      plain<std::string>(
          "sidefx_get_platform_id", {}, kAsync,
          " SideFX platform id of this host (such as \"win64\", \"macosx_arm64\", \"linux\"), so "
          "the front-end can offer the debug-symbol install on Windows only.",
          &commands::houdini::sidefx_get_platform_id),
      fallible<Unit, std::string, std::string, std::optional<std::string>>(
          "sidefx_install_symbols", {"version", "build_number", "organization"}, kAsync,
          " Installs the debug symbols (PDBs) of an installed Houdini build: finds the install "
          "root of `version` through installation discovery, downloads the build's separate "
          "symbols zip (SideFX's `pdb_download_url`) and extracts it into the install. Any install "
          "(Launcher or direct download); a clear error when the build or platform has no symbols "
          "archive or the install is not found.",
          &commands::houdini::sidefx_install_symbols),

      // Houdini sessions
      fallible<std::vector<SessionView>>("sessions_list", {}, kInline, "",
                                         &commands::sessions_list),
      fallible<Unit, std::string>("sessions_kill", {"session_id"}, kInline,
                                  " Best-effort terminate: the session's wait thread (or the "
                                  "reaper) records the exit and the reaper then drops the entry.",
                                  &commands::sessions_kill),
      fallible<LaunchResult, std::string, std::optional<bool>>(
          "sessions_restart", {"session_id", "use_dev_overrides"}, kAsync,
          " Kills and relaunches the session's project through the same path as the tray and "
          "in-app launch. `useDevOverrides` omitted = the mode the session was started with; the "
          "restart reopens the session's scene (`hipFile`).",
          &commands::launch::sessions_restart_command),
      fallible<Unit, std::string>("sessions_focus", {"session_id"}, kInline,
                                  " Brings the session's Houdini window to the foreground, found "
                                  "by process id, never by title.",
                                  &commands::sessions_focus),
      fallible<std::vector<RecoveryCandidate>>(
          "sessions_list_autosaves", {}, kInline,
          " Advisory list of autosave, backup and crash files Houdini may have left behind; not "
          "tied to one session (shown with ended sessions).",
          &commands::sessions_list_autosaves),
      fallible<std::string, std::string>(
          "sessions_recover", {"path"}, kInline,
          " Copies a recognised autosave to a new sibling file and returns its path; never "
          "overwrites anything and leaves the autosave itself untouched; `path` must be one the "
          "scan reported.",
          &commands::sessions_recover),
      fallible<Unit, std::string, std::optional<std::string>>(
          "sessions_set_name", {"session_id", "name"}, kInline,
          " Sets or clears a session's custom name: empty or whitespace clears it (as null); names "
          "are trimmed and capped. Used by the Sessions tab and by agents through the "
          "remote-control API.",
          &commands::sessions_set_name),
      fallible<nlohmann::json, std::string, std::string, std::optional<nlohmann::json>>(
          "sessions_bridge_call", {"session_id", "method", "params"}, kAsync,
          " Generic JSON-RPC passthrough into the session's live Houdini through the bridge: "
          "`method` and `params` go straight to the bridge's method catalogue (`admin.ping`, "
          "`scene.*`, `nodes.*`, `parms.*`, `viewport.*`, `apex.*`, `exec.python`, ...) and the "
          "JSON-RPC `result` comes back verbatim. Token-gated and policy-checked by the bridge; "
          "only sessions this application spawned are addressable.",
          &commands::sessions_bridge_call),
      fallible<BridgeExec, std::string, std::string>(
          "sessions_exec_python", {"session_id", "code"}, kAsync,
          " Convenience over `sessions_bridge_call` for `exec.python`: runs Python inside the "
          "session's Houdini and returns captured stdout and stderr with the trailing expression's "
          "result or the in-Houdini traceback.",
          &commands::sessions_exec_python),

      // Shared-project sync
      fallible<teams::sync::SyncResult, std::string>(
          "sync_shared_projects", {"org_slug"}, kAsync,
          " Full sync: fetches all team projects, upserts them into the local cache and returns "
          "the cached set with the ids of the projects whose version changed.",
          &commands::sync::sync_shared_projects_command),
      fallible<Unit, std::string, std::optional<std::uint64_t>>(
          "start_background_sync", {"org_slug", "interval_seconds"}, kAsync,
          " Starts the background sync loop for the organization.",
          &commands::sync::start_background_sync_command),
      fallible<Unit>("stop_background_sync", {}, kAsync, " Stops the background sync loop.",
                     &commands::sync::stop_background_sync_command),
  };
  return table;
}

std::span<const CommandDef> command_table() {
  static const std::vector<CommandDef> table = make_command_table();
  return table;
}

} // namespace desktop::bindings
