#include "zel/package/package_platform.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "platform/host.hpp"

namespace zel::package {

std::string UnknownPlatform::message() const {
  return fmt::format("unknown platform '{}'; expected one of: {}", text,
                     fmt::join(kPlatformIds, ", "));
}

std::expected<PackagePlatform, UnknownPlatform> parse_platform(std::string_view text) {
  const auto it = std::find(kPlatformIds.begin(), kPlatformIds.end(), text);
  if (it == kPlatformIds.end())
    return std::unexpected(UnknownPlatform{std::string(text)});
  return static_cast<PackagePlatform>(it - kPlatformIds.begin());
}

std::string platform_to_string(PackagePlatform platform) {
  return std::string(kPlatformIds[static_cast<std::size_t>(platform)]);
}

PackagePlatform current_platform() {
  static const PackagePlatform current = [] {
    auto parsed = parse_platform(platform::host().package_platform_key);
    return parsed ? *parsed : PackagePlatform::LinuxX86_64;
  }();
  return current;
}

bool has_native_platforms(const std::vector<PackagePlatform>& platforms) {
  return std::any_of(platforms.begin(), platforms.end(),
                     [](PackagePlatform p) { return p != PackagePlatform::Universal; });
}

} // namespace zel::package
