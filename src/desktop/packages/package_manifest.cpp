#include "desktop/packages/package_manifest.hpp"

#include <fmt/format.h>

#include "base/fs/read_text_file.hpp"
#include "base/text/utf8.hpp"
#include "zel/package/load_manifest.hpp"

namespace desktop::packages {

namespace package = ::zel::package;

std::expected<package::PackageManifest, AppError>
read_package_manifest(const std::filesystem::path& folder) {
  auto text = base::fs::read_text_file(folder / "zel.toml");
  if (!text) {
    if (text.error().not_found) {
      return std::unexpected(
          AppError{ErrorCode::ValidationError,
                   fmt::format("No zel.toml found at {}", base::text::path_to_utf8_lossy(folder)),
                   std::nullopt});
    }
    return std::unexpected(AppError{
        ErrorCode::FilesystemError,
        fmt::format("Failed to read zel.toml: {}", text.error().error.message()), std::nullopt});
  }
  auto manifest = package::read_manifest_text(*text);
  if (!manifest) {
    return std::unexpected(
        AppError{ErrorCode::PackageError,
                 fmt::format("Failed to parse zel.toml: {}",
                             base::toml::render_read_error(manifest.error(), *text)),
                 std::nullopt});
  }
  return std::move(*manifest);
}

std::expected<std::optional<package::PackageManifest>, AppError>
read_package_manifest_if_present(const std::filesystem::path& folder) {
  auto manifest = read_package_manifest(folder);
  if (!manifest) {
    if (manifest.error().code == ErrorCode::ValidationError)
      return std::nullopt;
    return std::unexpected(std::move(manifest.error()));
  }
  return std::optional(std::move(*manifest));
}

} // namespace desktop::packages
