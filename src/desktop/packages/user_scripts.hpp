// The scripts of a package that the user interface lists: every declaration but the reserved
// hooks ("bf_..."), as entries with their command for this host.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "desktop/packages/scripts_types.hpp"
#include "zel/package/scripts.hpp"

namespace desktop::packages {

// The entry for the user interface, or none when the declaration is the plain form, has no
// label, or has no command for this host's operating system.
std::optional<ScriptEntry> script_entry_for_host(std::string_view name,
                                                 const zel::package::ScriptEntry& declaration);

// The same, or none for a reserved hook name.
std::optional<ScriptEntry> next_user_script(std::string_view name,
                                            const zel::package::ScriptEntry& declaration);

// The user-facing entries of a script table, in the table's order.
std::vector<ScriptEntry> user_scripts(const zel::package::PackageScripts& scripts);

} // namespace desktop::packages
