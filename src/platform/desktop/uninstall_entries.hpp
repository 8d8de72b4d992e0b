// The programs the system's own uninstall list names, as installers record them there: on
// Windows the Uninstall keys of the machine's registry; hosts without such a list have none.
#pragma once

#include <string>
#include <vector>

namespace platform::desktop {

struct UninstallEntry {
  std::string display_name;
  std::string display_icon; // empty when the entry has none
};

// The entries with a display name, in the order the list gives them: the native 64-bit key
// first, then the 32-bit one. Keys and values that cannot be read are passed over.
std::vector<UninstallEntry> uninstall_entries();

} // namespace platform::desktop
