// What one preparation of a project carries from its start to its end: the project as it is
// prepared (a copy, never written back), the scope that names its marketplace, the shared
// cloud client and download manager, and where its progress events go.
#pragma once

#include <string>

#include "desktop/api/api_client.hpp"
#include "desktop/houdini/download_manager.hpp"
#include "desktop/prepare/preparation_progress.hpp"
#include "desktop/records/project.hpp"

namespace desktop::prepare {

struct PreparationContext {
  const api::ApiClient& api;
  houdini::SideFxDownloadManager& downloads;
  Project project;
  // The organization slug of a team project, or the personal project's ("personal" without).
  std::string scope_slug;
  std::string project_id;
  PreparationEvents events;

  void emit(PreparationPhase phase, std::string message,
            std::optional<double> progress = std::nullopt,
            std::optional<std::uint64_t> bytes = std::nullopt,
            std::optional<std::uint64_t> total = std::nullopt) const {
    emit_preparation_progress(events, project_id, phase, std::move(message), progress, bytes,
                              total);
  }
};

} // namespace desktop::prepare
