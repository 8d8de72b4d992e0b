#include "desktop/context/windows.hpp"

#include "desktop/context/identity.hpp"

namespace desktop::context {
namespace {

webview::WindowConfig window(std::string label, std::string title, double width, double height,
                             double min_width, double min_height) {
  webview::WindowConfig w;
  w.label = std::move(label);
  w.title = std::move(title);
  w.url = "index.html";
  w.width = width;
  w.height = height;
  w.min_width = min_width;
  w.min_height = min_height;
  return w;
}

} // namespace

std::vector<webview::WindowConfig> window_definitions() {
  auto main = window("main", std::string(kProductName), 500, 750, 500, 550);

  auto cropper = window("cropper", "Crop banner", 720, 540, 480, 360);
  cropper.center = true;
  cropper.visible = false;
  cropper.skip_taskbar = true;

  auto logs = window("logs", "Logs", 820, 540, 520, 320);
  logs.center = true;
  logs.visible = false;

  return {std::move(main), std::move(cropper), std::move(logs)};
}

} // namespace desktop::context
