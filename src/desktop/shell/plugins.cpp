#include "desktop/shell/plugins.hpp"

#include "desktop/shell/logging.hpp"
#include "webview/plugins/autostart/autostart_plugin.hpp"
#include "webview/plugins/deep_link/deep_link_plugin.hpp"
#include "webview/plugins/dialog/dialog_plugin.hpp"
#include "webview/plugins/log/log_plugin.hpp"
#include "webview/plugins/opener/opener_plugin.hpp"
#include "webview/plugins/process/process_plugin.hpp"
#include "webview/plugins/updater/updater_plugin.hpp"
#include "webview/plugins/window_state/window_state_plugin.hpp"

namespace desktop::shell {

bool window_state_label_filter(std::string_view label) {
  return label != "logs" && label != "cropper";
}

void add_plugins(webview::Builder& builder, PluginSettings settings) {
  webview::SingleInstanceOptions single_instance;
  single_instance.on_second_instance = std::move(settings.on_second_instance);
  single_instance.fallback_dir = settings.app_home;
  single_instance.claimed = std::move(settings.claim);
  builder.plugin(webview::make_single_instance_plugin(std::move(single_instance)));

  // The log folder's start-up steps run as the plugin starts: a later start that only hands
  // over to the first must not move the running instance's log aside.
  builder.plugin(
      webview::make_log_plugin([] { return file_logging_config(run_log_startup_steps()); }));

  webview::WindowStateOptions window_state;
  window_state.flags = webview::kStateAll;
  window_state.filter = window_state_label_filter;
  window_state.filename = ".window-state.json";
  builder.plugin(webview::make_window_state_plugin(std::move(window_state)));

  webview::OpenerOptions opener;
  opener.path_scope = {settings.app_home};
  builder.plugin(webview::make_opener_plugin(std::move(opener)));

  builder.plugin(webview::make_deep_link_plugin());
  builder.plugin(webview::make_autostart_plugin());
  builder.plugin(webview::make_updater_plugin());
  builder.plugin(webview::make_process_plugin());
  builder.plugin(webview::make_dialog_plugin());
}

} // namespace desktop::shell
