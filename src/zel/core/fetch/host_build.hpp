// The platform of a registry build (`BuildPlatform`) and the choice, among one version's
// builds, of the one for this host.
#pragma once

#include "zel/core/error/registry_error.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

// The seven platform keys, by index: "linux-x86_64", "linux-aarch64", "macos-x86_64",
// "macos-aarch64", "windows-x86_64", "windows-aarch64", "universal".
inline constexpr std::string_view kPlatformKeys[] = {
    "linux-x86_64",   "linux-aarch64",   "macos-x86_64", "macos-aarch64",
    "windows-x86_64", "windows-aarch64", "universal"};
inline constexpr std::size_t kUniversalPlatform = 6;

// A platform text as it stands in a build record: a known id (0 to 5), the universal form,
// or any other text kept unchanged.
struct BuildPlatform {
  enum class Kind { Native, Universal, Custom };
  Kind kind = Kind::Custom;
  std::size_t known = 0; // Native: index into kPlatformKeys
  std::string custom;    // Custom

  static BuildPlatform from_text(std::string_view text);
  friend bool operator==(const BuildPlatform&, const BuildPlatform&) = default;
};

std::string build_platform_string(const BuildPlatform& platform);

// Absent platform, the universal form, or custom text equal to "universal" in any case.
bool is_universal_build(const std::optional<BuildPlatform>& platform);

// Index into kPlatformKeys of the host's platform key, or nothing when the host's key is not
// one of the seven.
std::optional<std::size_t> host_platform_index();

// The index of the build for the host: the first exact match, else the first universal
// build. `platforms` holds each build's platform in list order. `host` is the host's
// platform index (nothing when it is not one of the seven) and `host_text` its key.
std::expected<std::size_t, RegistryError>
select_build_index(std::span<const std::optional<BuildPlatform>> platforms,
                   std::optional<std::size_t> host, std::string_view host_text,
                   std::string_view name, std::string_view version);

// The same choice over build records with a `platform` member
// (`std::optional<BuildPlatform>`), for this host. Returns a reference into `builds`.
template <typename Build>
std::expected<std::reference_wrapper<const Build>, RegistryError>
select_build_for_host(std::span<const Build> builds, std::string_view name,
                      std::string_view version);

std::string host_platform_text();

template <typename Build>
std::expected<std::reference_wrapper<const Build>, RegistryError>
select_build_for_host(std::span<const Build> builds, std::string_view name,
                      std::string_view version) {
  std::vector<std::optional<BuildPlatform>> platforms;
  platforms.reserve(builds.size());
  for (const Build& build : builds)
    platforms.push_back(build.platform);
  auto index =
      select_build_index(platforms, host_platform_index(), host_platform_text(), name, version);
  if (!index)
    return std::unexpected(std::move(index.error()));
  return std::cref(builds[*index]);
}

} // namespace zel::core
