#include "desktop/creator/manifest.hpp"

#include <fmt/format.h>

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "desktop/packages/package_manifest.hpp"
#include "platform/os_error.hpp"
#include "zel/package/houdini_requirement.hpp"
#include "zel/package/manifest_writer.hpp"
#include "zel/package/package_path.hpp"

namespace desktop::creator {
namespace {

namespace package = ::zel::package;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::creator::manifest";

std::optional<std::string> non_empty(const std::optional<std::string>& value) {
  if (!value || value->empty())
    return std::nullopt;
  return value;
}

// Whether the requirement's maximum (its first piece that begins with "<") is written "<=".
bool max_is_inclusive(std::string_view requirement) {
  std::size_t start = 0;
  while (start <= requirement.size()) {
    std::size_t comma = requirement.find(',', start);
    if (comma == std::string_view::npos)
      comma = requirement.size();
    const std::string_view piece =
        base::text::trim_whitespace(requirement.substr(start, comma - start));
    if (piece.starts_with('<'))
      return piece.starts_with("<=");
    start = comma + 1;
  }
  return false;
}

AppError validation(std::string message) {
  return AppError{ErrorCode::ValidationError, std::move(message), std::nullopt};
}

// Applies the bounds of `edits` to the manifest's requirement.
std::expected<void, AppError> apply_bounds(package::PackageManifest& manifest,
                                           const ManifestEdits& edits) {
  std::optional<std::string> minimum, maximum;
  bool inclusive = false;
  if (manifest.compat.houdini) {
    const std::string& current = manifest.compat.houdini->text();
    std::tie(minimum, maximum) = houdini_bounds_from_requirement(current);
    inclusive = max_is_inclusive(current);
  }
  if (edits.houdini_min)
    minimum = non_empty(edits.houdini_min);
  if (edits.houdini_max) {
    auto given = non_empty(edits.houdini_max);
    // "<=22" stays inclusive unless the maximum itself changes.
    if (given != maximum)
      inclusive = false;
    maximum = std::move(given);
  }
  auto requirement = houdini_compat_from_bounds(minimum, maximum, inclusive);
  if (!requirement) {
    manifest.compat.houdini.reset();
    return {};
  }
  auto range = package::parse_houdini_range(*requirement);
  if (!range)
    return std::unexpected(validation(
        fmt::format("Invalid Houdini range '{}': {}", *requirement, range.error().message())));
  manifest.compat.houdini = std::move(*range);
  return {};
}

} // namespace

std::optional<std::string> houdini_compat_from_bounds(const std::optional<std::string>& minimum,
                                                      const std::optional<std::string>& maximum,
                                                      bool max_inclusive) {
  const auto low = non_empty(minimum);
  const auto high = non_empty(maximum);
  const std::string_view below = max_inclusive ? "<=" : "<";
  if (low && high)
    return fmt::format(">={}, {}{}", *low, below, *high);
  if (low)
    return ">=" + *low;
  if (high)
    return fmt::format("{}{}", below, *high);
  return std::nullopt;
}

std::expected<PackageManifestInfo, AppError>
update_package_manifest(const std::filesystem::path& folder, const ManifestEdits& edits) {
  auto manifest = packages::read_package_manifest(folder);
  if (!manifest)
    return std::unexpected(std::move(manifest.error()));

  if (edits.package_path) {
    auto parsed = package::parse_package_path(*edits.package_path);
    if (!parsed)
      return std::unexpected(validation(fmt::format(
          "Invalid package path '{}': {}", *edits.package_path, parsed.error().message())));
    manifest->package.path = std::move(*parsed);
  }
  if (edits.name)
    manifest->package.name = *edits.name;
  if (edits.version)
    manifest->package.version = *edits.version;
  if (edits.description) {
    if (edits.description->empty())
      manifest->package.description.reset();
    else
      manifest->package.description = *edits.description;
  }
  if (edits.houdini_min || edits.houdini_max) {
    if (auto applied = apply_bounds(*manifest, edits); !applied)
      return std::unexpected(std::move(applied.error()));
  }

  // Replaced whole, so that a crash or a full disk leaves the old manifest, never half of one.
  const std::string text = package::manifest_to_toml(*manifest);
  if (auto written = base::fs::atomic_write(folder / "zel.toml", text); !written)
    return std::unexpected(AppError{
        ErrorCode::FilesystemError,
        fmt::format("Failed to write zel.toml: {}", platform::os_error_text(written.error())),
        std::nullopt});
  base::log::info(kTarget, "Updated zel.toml at {}", base::text::path_to_utf8_lossy(folder));
  return package_manifest_info_from_manifest(*manifest);
}

} // namespace desktop::creator
