// How the version of a Houdini installation is read (from its folder name and its version
// header) and how a requested version picks one installation out of a list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/records/houdini_installation.hpp"

namespace desktop::houdini {

// The header inside an install that names its full version.
inline constexpr std::string_view kVersionHeader = "toolkit/include/SYS/SYS_Version.h";

struct VersionAndBuild {
  std::string version; // the dotted version, "20.5.370"
  std::string build;   // "370" for three or more parts, else the last part ("5" of "20.5")
};

// The first run of digits and dots in `text`, dots trimmed off both ends, with its build; none
// when the text holds no digit.
std::optional<VersionAndBuild> parse_version_and_build(std::string_view text);

// The text between `#define SYS_VERSION_FULL "` and the next double quote, trimmed; none when
// the marker, the closing quote or any text is missing.
std::optional<std::string> header_version_from_text(std::string_view text);
// The same read from the install's version header; none when it cannot be read as UTF-8 text.
std::optional<std::string> read_header_version(const std::filesystem::path& install);

// The folder's version only where it agrees with the header and says more ("20.5.370.1"
// beside "20.5.370"); otherwise the header's; or whichever exists.
std::optional<std::string> choose_version(std::optional<std::string> folder,
                                          std::optional<std::string> header);

// The numeric parts of a dotted version; parts that are not unsigned 64-bit numbers (an
// optional leading "+" allowed) are passed over.
std::vector<std::uint64_t> version_components(std::string_view version);

// The valid installation of exactly `requested`, else the highest whose version starts with
// `requested` and a dot (the later one among equals); none when nothing matches.
const HoudiniInstallation* find_installation_for_version(std::span<const HoudiniInstallation> list,
                                                         std::string_view requested);

} // namespace desktop::houdini
