#include "desktop/creator/pack_package.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/packages/package_manifest.hpp"
#include "zel/core/pack/packer.hpp"
#include "zel/core/pack/release_contents.hpp"

namespace desktop::creator {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::creator::local_package";

// The key packing signs with: none when the user has no key file, and none (with a warning)
// when the file is there but unusable, so that a broken key leaves the archive unsigned
// instead of failing the pack.
std::optional<::zel::core::PackageSigningKey> user_signing_key() {
  auto key = ::zel::core::load_machine_signing_key();
  if (!key) {
    base::log::warn(kTarget, "Packing unsigned: {}", key.error().message());
    return std::nullopt;
  }
  return std::move(*key);
}

AppError pack_failure(const ::zel::core::PackError& error) {
  const ErrorCode code = error.kind.is<::zel::core::PackError::Io>() ? ErrorCode::FilesystemError
                                                                     : ErrorCode::PackageError;
  return AppError{code, fmt::format("Failed to pack package: {}", error.message()), std::nullopt};
}

} // namespace

std::expected<PackResult, AppError> pack_local_package(const fs::path& folder) {
  auto manifest = packages::read_package_manifest(folder);
  if (!manifest)
    return std::unexpected(std::move(manifest.error()));
  auto injected = ::zel::core::release_injected_files(folder, *manifest);
  if (!injected)
    return std::unexpected(
        AppError{ErrorCode::PackageError,
                 fmt::format("Failed to generate Houdini-native package.json: {}",
                             injected.error().message()),
                 std::nullopt});

  auto output_dir = environment::archives_dir();
  if (!output_dir)
    return std::unexpected(std::move(output_dir.error()));
  // Made here so that a first pack creates the app home private, as every app folder is.
  if (auto made = environment::create_app_dir_all(*output_dir); !made)
    return std::unexpected(
        AppError{ErrorCode::FilesystemError,
                 fmt::format("Failed to create archives folder {}: {}",
                             base::text::path_to_utf8_lossy(*output_dir), made.error().message()),
                 std::nullopt});

  const std::string package_path = manifest->package.path.text();
  auto packed = ::zel::core::pack_package(
      folder, package_path, manifest->package.version, *output_dir, user_signing_key(),
      ::zel::core::release_target_platform(*manifest), manifest->stage, *injected);
  if (!packed)
    return std::unexpected(pack_failure(packed.error()));

  std::error_code ec;
  const auto size = fs::file_size(packed->archive_path, ec);
  if (ec)
    return std::unexpected(
        AppError{ErrorCode::FilesystemError,
                 fmt::format("Failed to read archive size {}: {}",
                             base::text::path_to_utf8_lossy(packed->archive_path), ec.message()),
                 std::nullopt});
  base::log::info(kTarget, "Packed {}@{} into {}", package_path, manifest->package.version,
                  base::text::path_to_utf8_lossy(packed->archive_path));
  return PackResult{
      base::text::path_to_utf8_lossy(packed->archive_path),
      std::move(packed->checksum),
      std::move(packed->signature),
      std::move(packed->key_id),
      package_path,
      manifest->package.version,
      static_cast<std::uint64_t>(size),
  };
}

} // namespace desktop::creator
