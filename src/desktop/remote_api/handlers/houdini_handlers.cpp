// discover_houdini_installations, validate_houdini_installation, uninstall_houdini and
// uninstall_houdini_batch. Uninstalls accept only installations that discovery reports.
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/uninstall.hpp"
#include "desktop/remote_api/handlers/args.hpp"
#include "desktop/remote_api/handlers/result.hpp"

namespace desktop::remote_api {

HandlerResult handle_discover_houdini_installations(const webview::AppHandle&, nlohmann::json) {
  return base::codec::to_value(houdini::discover_houdini_installations());
}

HandlerResult handle_validate_houdini_installation(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(path, required_string_arg(args, "path"));
  return to_result(houdini::validate_houdini_installation(path));
}

HandlerResult handle_uninstall_houdini(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(path, required_string_arg(args, "path"));
  return to_result(houdini::uninstall_houdini(std::move(path)));
}

HandlerResult handle_uninstall_houdini_batch(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(paths, read_arg<std::vector<std::string>>(args, "paths"));
  return to_result(houdini::uninstall_houdini_batch(std::move(paths)));
}

} // namespace desktop::remote_api
