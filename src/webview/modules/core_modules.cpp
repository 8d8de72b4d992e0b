#include "webview/modules/core_modules.hpp"

#include "webview/modules/image_module.hpp"
#include "webview/modules/menu_module.hpp"
#include "webview/modules/path_module.hpp"
#include "webview/modules/resources_module.hpp"
#include "webview/modules/tray_module.hpp"

namespace webview {
namespace {

using Serve = void (*)(const AppHandle&, Invocation);

class CoreModule final : public Plugin {
public:
  CoreModule(std::string_view name, Serve serve) : name_(name), serve_(serve) {}
  std::string_view name() const override { return name_; }
  void invoke(const AppHandle& app, Invocation invocation) override {
    serve_(app, std::move(invocation));
  }

private:
  std::string_view name_;
  Serve serve_;
};

} // namespace

std::vector<std::unique_ptr<Plugin>> make_core_modules() {
  std::vector<std::unique_ptr<Plugin>> modules;
  modules.push_back(std::make_unique<CoreModule>("path", &serve_path_command));
  modules.push_back(std::make_unique<CoreModule>("image", &serve_image_command));
  modules.push_back(std::make_unique<CoreModule>("menu", &serve_menu_command));
  modules.push_back(std::make_unique<CoreModule>("tray", &serve_tray_command));
  modules.push_back(std::make_unique<CoreModule>("resources", &serve_resources_command));
  return modules;
}

void add_core_modules(Builder& builder) {
  for (auto& module : make_core_modules())
    builder.plugin(std::move(module));
}

} // namespace webview
