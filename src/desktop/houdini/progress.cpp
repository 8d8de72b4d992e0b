#include "desktop/houdini/progress.hpp"

#include "desktop/events/emit.hpp"

namespace desktop::houdini {

std::expected<void, events::EmitError> emit_side_fx_progress(const webview::AppHandle& app,
                                                             const SideFxProgressEvent& event) {
  return events::emit_typed_event(app, event);
}

SideFxProgressSink::SideFxProgressSink(std::string download_id, Deliver deliver)
    : download_id_(std::move(download_id)), deliver_(std::move(deliver)) {}

SideFxProgressSink::Deliver SideFxProgressSink::front_end_delivery(const webview::AppHandle* app) {
  return [app](const SideFxProgressEvent& event) {
    if (app != nullptr)
      (void)emit_side_fx_progress(*app, event);
  };
}

SideFxProgressSink SideFxProgressSink::to_front_end(const webview::AppHandle* app,
                                                    std::string download_id) {
  return SideFxProgressSink(std::move(download_id), front_end_delivery(app));
}

void SideFxProgressSink::report(SideFxProgressEvent event) const {
  event.download_id = download_id_;
  if (deliver_)
    deliver_(event);
}

void emit_download_progress(const SideFxProgressSink& sink, std::string phase, double progress,
                            std::uint64_t bytes, std::uint64_t total,
                            std::optional<std::string> message) {
  sink.report({{}, std::move(phase), progress, bytes, total, std::move(message)});
}

void emit_symbols_progress(const SideFxProgressSink& sink, std::string phase, double progress,
                           std::uint64_t bytes, std::uint64_t total,
                           std::optional<std::string> message) {
  sink.report({{}, std::move(phase), progress, bytes, total, std::move(message)});
}

void emit_install_progress(const SideFxProgressSink& sink, std::string phase, std::string message) {
  const double progress = phase == "install_complete" ? 100.0 : 0.0;
  sink.report({{}, std::move(phase), progress, 0, 0, std::move(message)});
}

void emit_launcher_progress(const SideFxProgressSink& sink, std::string message) {
  sink.report({{}, "installing", 0.0, 0, 0, std::move(message)});
}

} // namespace desktop::houdini
