#include "desktop/cropper/cropper_window.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <utility>

#include "base/log/log.hpp"
#include "desktop/cropper/cropper_events.hpp"
#include "desktop/events/emit.hpp"
#include "desktop/projects/images/image_format.hpp"
#include "desktop/window/secondary_window.hpp"
#include "platform/fs/read_whole_file.hpp"
#include "webview/app/app.hpp"

namespace desktop::cropper {
namespace {

constexpr std::string_view kCropperWindow = "cropper";
constexpr std::string_view kCropperNotFound = "Cropper window not found";
constexpr std::string_view kLogTarget = "brackenfold_desktop_lib::commands::cropper";
// How long an open waits for the cropper's page to listen, and how often it looks. Beside a
// Houdini that keeps every core busy the hidden page can take well over ten seconds to load,
// and an open sent before it listens is lost: the cropper would wait for its image for ever.
constexpr auto kListenerWait = std::chrono::seconds(60);
constexpr auto kListenerPoll = std::chrono::milliseconds(20);

AppError app_error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt, std::nullopt};
}

// The cropper's page loads while the window is hidden, after the main window's page: an open
// right after start-up could reach it before its script listens, and the main window's
// request would then wait for ever. The open waits for the listener (on its worker thread),
// within bounds, and is sent in any case.
void wait_for_cropper_listener(const webview::AppHandle& app) {
  const auto until = std::chrono::steady_clock::now() + kListenerWait;
  while (!app.page_listens(kCropperWindow, events::EventName<CropperOpenEvent>::value)) {
    if (std::chrono::steady_clock::now() >= until) {
      base::log::warn(kLogTarget,
                      "The cropper window does not listen yet; sending the open anyway");
      return;
    }
    std::this_thread::sleep_for(kListenerPoll);
  }
}

// Refuses, before the window shows, a file the cropper could only show as a broken picture:
// the wrong kind by its name, missing, or not an image inside whatever its name says.
std::expected<void, AppError> check_croppable(const std::string& file_path,
                                              const std::string& file_name) {
  if (auto type = projects::images::image_mime_type_for_path(file_path); !type)
    return std::unexpected(type.error());
  std::ifstream file(std::filesystem::path(file_path), std::ios::binary);
  if (!file)
    return std::unexpected(app_error(ErrorCode::ValidationError, "File not found"));
  std::string head(projects::images::kImageSignatureBytes, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  if (!projects::images::sniff_image_format(head))
    return std::unexpected(app_error(ErrorCode::ValidationError,
                                     "\"" + file_name + "\" is not a JPEG, PNG or WebP image."));
  return {};
}

} // namespace

std::expected<void, AppError> open_cropper(const webview::AppHandle& app,
                                           CropperImageGrants& grants, CropperOpenEvent event) {
  if (auto croppable = check_croppable(event.file_path, event.file_name); !croppable)
    return std::unexpected(croppable.error());
  // Granted before the window hears of it: its read follows the event at once.
  grants.grant(event.file_path);
  auto shown = window::on_secondary_window(
      &app, kCropperWindow, kCropperNotFound,
      [](webview::Window& window) { return window::show_and_focus(window, kLogTarget); });
  if (!shown)
    return std::unexpected(std::move(shown.error()));
  wait_for_cropper_listener(app);
  if (auto sent = events::emit_typed_event(app, event); !sent)
    return std::unexpected(app_error(
        ErrorCode::InternalError, "Failed to emit cropper-open-event: " + sent.error().message()));
  return {};
}

std::expected<Unit, AppError> close_cropper(const webview::AppHandle* app) {
  return window::on_secondary_window(app, kCropperWindow, kCropperNotFound,
                                     [](webview::Window& window) { return window.hide(); });
}

std::expected<std::string, AppError> read_granted_image(const CropperImageGrants& grants,
                                                        const std::string& file_path) {
  if (!grants.granted(file_path))
    return std::unexpected(
        app_error(ErrorCode::ValidationError, "Image path not authorized for reading"));
  // Only images by the upload's own rule: a granted path is still never read as anything else.
  auto type = projects::images::image_mime_type_for_path(file_path);
  if (!type)
    return std::unexpected(type.error());
  const std::filesystem::path path(file_path);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return std::unexpected(app_error(ErrorCode::ValidationError, "File not found"));
  auto bytes = platform::fs::read_whole_file(path);
  if (!bytes)
    return std::unexpected(
        app_error(ErrorCode::FilesystemError, "Failed to read file: " + bytes.error().message()));
  return projects::images::data_url(type->mime_type, *bytes);
}

void install_cropper_window(const webview::AppHandle& app) {
  if (app.try_state<CropperImageGrants>() == nullptr)
    app.manage(CropperImageGrants{});
  window::install_close_hides(app, kCropperWindow);
}

} // namespace desktop::cropper
