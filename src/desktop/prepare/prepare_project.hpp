// `prepare_project`: readies one project for launch in one pass, with progress events: its
// Houdini build (installed when missing), then its packages and their lifecycle hooks, then its
// Claude Code marketplace. Personal and team projects go through the same pipeline.
#pragma once

#include <expected>
#include <string>

#include "desktop/api/api_client.hpp"
#include "desktop/prepare/preparation_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::prepare {

// The pipeline over a resolved project.
std::expected<void, AppError> prepare_project_inner(const PreparationContext& context);

// Resolves the id (personal projects first, then the team cache) and runs the pipeline; the
// body that every caller of the command shares.
std::expected<void, AppError> prepare_project(const api::ApiClient& api,
                                              houdini::SideFxDownloadManager& downloads,
                                              const std::string& project_id,
                                              const PreparationEvents& events);

} // namespace desktop::prepare
