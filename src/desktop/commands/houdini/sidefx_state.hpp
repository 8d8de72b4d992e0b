// The managed state every long SideFX operation needs (installer downloads, debug symbols, a
// project's preparation): the cloud client and the download manager whose flags cancel it.
#pragma once

#include <expected>
#include <utility>

#include "desktop/api/api_client.hpp"
#include "desktop/context/managed_state.hpp"
#include "desktop/houdini/download_manager.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

struct SideFxState {
  const api::ApiClient* api = nullptr;
  desktop::houdini::SideFxDownloadManager* downloads = nullptr;
};

inline std::expected<SideFxState, AppError> sidefx_state(const context::CommandContext& context) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  auto downloads = context::managed_state<desktop::houdini::SideFxDownloadManager>(context);
  if (!downloads)
    return std::unexpected(std::move(downloads.error()));
  return SideFxState{*api, *downloads};
}

} // namespace desktop::commands
