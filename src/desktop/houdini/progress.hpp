// The progress of Houdini installer downloads and installs as the front-end receives it, and
// the sink every long SideFX operation reports through: the commands' sink sends
// "side-fx-progress-event"; project preparation binds one of its own that turns the same
// reports into preparation events.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "desktop/events/typed_events.hpp"
#include "desktop/records/sidefx_build.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::houdini {

// "side-fx-progress-event", sent directly: the caller gets the send error and drops it.
std::expected<void, events::EmitError> emit_side_fx_progress(const webview::AppHandle& app,
                                                             const SideFxProgressEvent& event);

// Where an operation's reports go. Every report carries the sink's operation id; delivery
// failures are dropped.
class SideFxProgressSink {
public:
  using Deliver = std::function<void(const SideFxProgressEvent&)>;

  SideFxProgressSink(std::string download_id, Deliver deliver);
  // Sends each report as "side-fx-progress-event"; reports go nowhere without an application.
  static Deliver front_end_delivery(const webview::AppHandle* app);
  static SideFxProgressSink to_front_end(const webview::AppHandle* app, std::string download_id);

  const std::string& download_id() const { return download_id_; }
  void report(SideFxProgressEvent event) const;

private:
  std::string download_id_;
  Deliver deliver_;
};

// The four shapes of report: downloads and debug symbols give every number; an install gives
// progress 100 for "install_complete" and 0 otherwise, no byte counts and always a message;
// the Launcher's lines are "installing" reports.
void emit_download_progress(const SideFxProgressSink& sink, std::string phase, double progress,
                            std::uint64_t bytes, std::uint64_t total,
                            std::optional<std::string> message);
void emit_symbols_progress(const SideFxProgressSink& sink, std::string phase, double progress,
                           std::uint64_t bytes, std::uint64_t total,
                           std::optional<std::string> message);
void emit_install_progress(const SideFxProgressSink& sink, std::string phase, std::string message);
void emit_launcher_progress(const SideFxProgressSink& sink, std::string message);

} // namespace desktop::houdini
