// The per-user folders of the XDG base directory and user directory conventions: where
// configuration, data, caches and run-time files of desktop programs go, and the user's
// named folders (Desktop, Documents, ...).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::xdg {

// $XDG_CONFIG_HOME, else ~/.config. A relative value in a variable is ignored, as the
// convention asks.
std::optional<std::filesystem::path> config_home();
// $XDG_DATA_HOME, else ~/.local/share.
std::optional<std::filesystem::path> data_home();
// $XDG_CACHE_HOME, else ~/.cache.
std::optional<std::filesystem::path> cache_home();
// $XDG_STATE_HOME, else ~/.local/state.
std::optional<std::filesystem::path> state_home();
// $XDG_RUNTIME_DIR; none when it is not set.
std::optional<std::filesystem::path> runtime_dir();

// A folder of ~/.config/user-dirs.dirs by its key ("DESKTOP", "DOCUMENTS", "DOWNLOAD",
// "MUSIC", "PICTURES", "PUBLICSHARE", "TEMPLATES", "VIDEOS"). Without an entry, the
// conventional English name under the home folder ("Desktop", "Downloads", ...).
std::optional<std::filesystem::path> user_dir(std::string_view key);

// The value of one key in the text of a user-dirs.dirs file, "$HOME" expanded; none when the
// key is absent or its line is malformed.
std::optional<std::filesystem::path> parse_user_dirs(std::string_view text, std::string_view key,
                                                     const std::filesystem::path& home);

} // namespace platform::xdg
