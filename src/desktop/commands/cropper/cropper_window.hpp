// The image cropper window's native side: `cropper_open` grants the cropper the one file the
// main window asked to crop and tells it to load that file, `cropper_close` hides the window,
// and `read_image_as_data_url` hands the cropper a granted image as a `data:` URL.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop {

// Managed state: the paths that a `cropper_open` granted for reading, for the whole run. The
// cropper window reads only what the main window sent it, never a path of its own choosing.
class CropperImageGrants {
public:
  void grant(const std::string& path) {
    std::lock_guard lock(*mutex_);
    paths_.insert(path);
  }
  bool granted(const std::string& path) const {
    std::lock_guard lock(*mutex_);
    return paths_.contains(path);
  }

private:
  // Behind a pointer so that the object can move into the managed state.
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
  std::set<std::string> paths_;
};

namespace commands {

// Grants `file_path`, shows and focuses the cropper window and sends it "cropper-open-event"
// with the four values. "Cropper window not found" when the window is gone; a failure to focus
// is only logged.
std::expected<Unit, AppError> cropper_open(const CommandContext& context, std::string request_id,
                                           std::string file_path, std::string file_name,
                                           double aspect);

// Hides the cropper window.
std::expected<Unit, AppError> cropper_close(const CommandContext& context);

// The granted image at `file_path` as "data:{mime};base64,...", the type told by its extension.
// Refuses a path no `cropper_open` granted ("Image path not authorized for reading") and a file
// that is not a JPEG, PNG or WebP image by its name.
std::expected<std::string, AppError> read_image_as_data_url(const CommandContext& context,
                                                            std::string file_path);

} // namespace commands

// Makes the grants' managed state and makes a close from the cropper window's frame hide it,
// so that it serves every crop of the run.
void install_cropper_window(const webview::AppHandle& app);

} // namespace desktop
