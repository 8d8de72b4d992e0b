#include "desktop/prepare/preparation_progress.hpp"

#include "base/log/log.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/events/emit.hpp"

namespace desktop::prepare {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::prepare";
constexpr std::string_view kEventsTarget = "brackenfold_desktop_lib::utils::events";

} // namespace

PreparationEvents preparation_events_to(const webview::AppHandle* app) {
  return [app](const PreparationProgressEvent& event) {
    if (app == nullptr)
      return;
    if (auto sent = events::emit_typed_event(*app, event); !sent)
      base::log::warn(kEventsTarget, "Failed to emit '{}' event: {}",
                      events::EventName<PreparationProgressEvent>::value, sent.error().message());
  };
}

void emit_preparation_progress(const PreparationEvents& events, std::string_view project_id,
                               PreparationPhase phase, std::string message,
                               std::optional<double> progress,
                               std::optional<std::uint64_t> bytes_downloaded,
                               std::optional<std::uint64_t> total_bytes) {
  if (!events)
    return;
  events(PreparationProgressEvent{std::string(project_id), phase, std::move(message), progress,
                                  bytes_downloaded, total_bytes});
}

void record_managed_installation(std::string_view version, std::string_view build_number,
                                 std::string_view platform) {
  base::log::debug(kTarget, "Recording managed installation: {}_{}", version, platform);
  const std::string id = std::string(version) + "_" + std::string(platform);
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kTarget, "Could not open DB to record managed installation: {}",
                    db.error().message);
    return;
  }
  if (auto inserted = db::insert_managed_installation(*db, id, version, build_number, platform);
      !inserted)
    base::log::warn(kTarget, "Failed to record managed Houdini installation {}: {}", id,
                    inserted.error().message);
}

} // namespace desktop::prepare
