#include "zel/core/fetch/host_build.hpp"

#include "platform/host.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y)
      return false;
  }
  return true;
}

} // namespace

BuildPlatform BuildPlatform::from_text(std::string_view text) {
  for (std::size_t i = 0; i < kUniversalPlatform; ++i)
    if (text == kPlatformKeys[i])
      return {Kind::Native, i, {}};
  if (text == kPlatformKeys[kUniversalPlatform])
    return {Kind::Universal, 0, {}};
  return {Kind::Custom, 0, std::string(text)};
}

std::string build_platform_string(const BuildPlatform& platform) {
  switch (platform.kind) {
  case BuildPlatform::Kind::Native: return std::string(kPlatformKeys[platform.known]);
  case BuildPlatform::Kind::Universal: return "universal";
  case BuildPlatform::Kind::Custom: return platform.custom;
  }
  return {};
}

bool is_universal_build(const std::optional<BuildPlatform>& platform) {
  if (!platform)
    return true;
  if (platform->kind == BuildPlatform::Kind::Universal)
    return true;
  return platform->kind == BuildPlatform::Kind::Custom &&
         equals_ignoring_ascii_case(platform->custom, "universal");
}

std::optional<std::size_t> host_platform_index() {
  std::string_view key = platform::host().package_platform_key;
  for (std::size_t i = 0; i < std::size(kPlatformKeys); ++i)
    if (key == kPlatformKeys[i])
      return i;
  return std::nullopt;
}

std::string host_platform_text() {
  return std::string(platform::host().package_platform_key);
}

std::expected<std::size_t, RegistryError>
select_build_index(std::span<const std::optional<BuildPlatform>> platforms,
                   std::optional<std::size_t> host, std::string_view host_text,
                   std::string_view name, std::string_view version) {
  if (host) {
    for (std::size_t i = 0; i < platforms.size(); ++i) {
      const auto& platform = platforms[i];
      if (platform && platform->kind == BuildPlatform::Kind::Native && platform->known == *host)
        return i;
    }
  }
  for (std::size_t i = 0; i < platforms.size(); ++i)
    if (is_universal_build(platforms[i]))
      return i;
  return std::unexpected(RegistryError(RegistryError::NoCompatibleBuild{
      std::string(name), std::string(version), std::string(host_text)}));
}

} // namespace zel::core
