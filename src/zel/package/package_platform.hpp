// The platform identifiers of packages ("linux-x86_64", ..., "universal"): parsing, text form
// and the platform this program is built for.
#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zel::package {

enum class PackagePlatform {
  LinuxX86_64,
  LinuxAarch64,
  MacosX86_64,
  MacosAarch64,
  WindowsX86_64,
  WindowsAarch64,
  Universal,
};

inline constexpr std::array<std::string_view, 7> kPlatformIds = {
    "linux-x86_64",   "linux-aarch64",   "macos-x86_64", "macos-aarch64",
    "windows-x86_64", "windows-aarch64", "universal",
};

// The platform whose identifier equals `text` exactly, or the message
// "unknown platform '{}'; expected one of: ...".
// A platform identifier that is none of kPlatformIds.
struct UnknownPlatform {
  std::string text;
  // "unknown platform '{}'; expected one of: linux-x86_64, ..."
  std::string message() const;
};

std::expected<PackagePlatform, UnknownPlatform> parse_platform(std::string_view text);
std::string platform_to_string(PackagePlatform platform);
// The platform of this build; never `Universal`.
PackagePlatform current_platform();
// True when some element is not `Universal`.
bool has_native_platforms(const std::vector<PackagePlatform>& platforms);

} // namespace zel::package
