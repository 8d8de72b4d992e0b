#include "zel/core/project/package_env.hpp"

#include "base/text/utf8.hpp"
#include "platform/host.hpp"

#include <cstdlib>

namespace zel::core {

void apply_package_env(const PackageEnv& env, std::map<std::string, std::string>& target) {
  for (const auto& [name, value] : env.vars)
    target[name] = value;
  if (!env.path_prepend)
    return;
  std::optional<std::string> old_path;
  if (auto it = target.find("PATH"); it != target.end()) {
    old_path = it->second;
  } else if (const char* process_path = std::getenv("PATH");
             process_path != nullptr && base::text::is_valid_utf8(process_path)) {
    old_path = process_path;
  }
  std::string value = base::text::path_to_utf8_lossy(*env.path_prepend);
  if (old_path) {
    value += platform::host().path_list_separator;
    value += *old_path;
  }
  target["PATH"] = std::move(value);
}

} // namespace zel::core
