// The image cropper window's native side: an open grants the cropper the one file the main
// window asked to crop and tells it to load that file, a close hides the window, and a read
// hands the cropper a granted image as a `data:` URL.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "desktop/cropper/cropper_events.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/unit.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::cropper {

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

// Checks the file, grants it, shows and focuses the cropper window and sends it
// "cropper-open-event". "Cropper window not found" when the window is gone; a failure to focus
// is only logged.
std::expected<void, AppError> open_cropper(const webview::AppHandle& app,
                                           CropperImageGrants& grants, CropperOpenEvent event);

// Hides the cropper window; "Cropper window not found" without one (or without an application).
std::expected<Unit, AppError> close_cropper(const webview::AppHandle* app);

// The granted image at `file_path` as "data:{mime};base64,...", the type told by its extension.
// Refuses a path no open granted ("Image path not authorized for reading") and a file that is
// not a JPEG, PNG or WebP image by its name.
std::expected<std::string, AppError> read_granted_image(const CropperImageGrants& grants,
                                                        const std::string& file_path);

// Makes the grants' managed state and makes a close from the cropper window's frame hide it,
// so that it serves every crop of the run.
void install_cropper_window(const webview::AppHandle& app);

} // namespace desktop::cropper
