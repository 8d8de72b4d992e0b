#include "desktop/packages/user_scripts.hpp"

#include "desktop/api/shared_rules.hpp"
#include "platform/host.hpp"

namespace desktop::packages {

std::optional<ScriptEntry> script_entry_for_host(std::string_view name,
                                                 const zel::package::ScriptEntry& declaration) {
  const auto* table = std::get_if<zel::package::ScriptEnv>(&declaration.value);
  if (!table || !table->label)
    return std::nullopt;
  auto command = zel::package::script_cmd_for_os(declaration, platform::host().platform_name);
  if (!command)
    return std::nullopt;
  return ScriptEntry{std::string(name), std::move(*command), *table->label, table->description};
}

std::optional<ScriptEntry> next_user_script(std::string_view name,
                                            const zel::package::ScriptEntry& declaration) {
  if (api::is_hook_script_name(name))
    return std::nullopt;
  return script_entry_for_host(name, declaration);
}

std::vector<ScriptEntry> user_scripts(const zel::package::PackageScripts& scripts) {
  std::vector<ScriptEntry> entries;
  for (const auto& [name, declaration] : scripts.entries) {
    if (auto entry = next_user_script(name, declaration))
      entries.push_back(std::move(*entry));
  }
  return entries;
}

} // namespace desktop::packages
