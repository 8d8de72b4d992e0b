#include "desktop/prepare/prepare_project.hpp"

#include "base/log/log.hpp"
#include "desktop/db/project_target.hpp"
#include "desktop/prepare/prepare_houdini.hpp"
#include "desktop/prepare/prepare_packages.hpp"
#include "desktop/prepare/project_plugin_marketplace.hpp"
#include "desktop/prepare/required_vars.hpp"
#include "desktop/teams/sync/team_project_refresh.hpp"

namespace desktop::prepare {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::prepare";

} // namespace

std::expected<void, AppError> prepare_project_inner(const PreparationContext& context) {
  const Project& project = context.project;
  base::log::info(kTarget, "Preparing project '{}' (id={}, houdini={})", project.name, project.id,
                  project.houdini_version);
  context.emit(PreparationPhase::Checking, "Checking Houdini installation...");
  if (auto checked = check_required_env_vars(project); !checked)
    return checked;
  if (auto houdini = prepare_houdini(context); !houdini)
    return houdini;
  context.emit(PreparationPhase::SyncingPackages, "Setting up project...");
  if (auto packages = prepare_packages(context); !packages)
    return packages;
  write_project_plugin_marketplace(context);
  base::log::info(kTarget, "Preparation complete for project {}", project.id);
  context.emit(PreparationPhase::Complete, "Project is ready", 100.0);
  return {};
}

std::expected<void, AppError> prepare_project(const api::ApiClient& api,
                                              houdini::SideFxDownloadManager& downloads,
                                              const std::string& project_id,
                                              const PreparationEvents& events) {
  auto target = db::load_project_target(project_id);
  if (!target)
    return std::unexpected(std::move(target.error()));
  if (const Project* personal = target->personal()) {
    PreparationContext context{api,          downloads,
                               *personal,    personal->organization_slug.value_or("personal"),
                               personal->id, events};
    return prepare_project_inner(context);
  }
  // A team project is prepared as the service has it now, with the user's draft over it.
  const std::string org_slug = target->team()->organization_slug;
  emit_preparation_progress(events, project_id, PreparationPhase::Checking,
                            "Checking for updates...");
  auto team = desktop::teams::sync::refresh_team_project_for_action(api, project_id, org_slug);
  if (!team)
    return std::unexpected(std::move(team.error()));
  PreparationContext context{api, downloads, std::move(*team), org_slug, project_id, events};
  return prepare_project_inner(context);
}

} // namespace desktop::prepare
