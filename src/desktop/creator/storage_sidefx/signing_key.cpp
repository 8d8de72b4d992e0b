#include "desktop/creator/storage_sidefx/signing_key.hpp"

#include <filesystem>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "zel/config/config.hpp"

namespace desktop::creator::storage_sidefx {

std::optional<::zel::core::PackageSigningKey> load_sidefx_signing_key() {
  const std::filesystem::path key_file =
      ::zel::config::config_home_dir() / ::zel::core::kSigningKeyFile;
  std::error_code ec;
  if (!std::filesystem::exists(key_file, ec))
    return std::nullopt;
  auto key = ::zel::core::load_signing_key(key_file);
  if (!key) {
    base::log::warn("brackenfold_desktop_lib::commands::storage_sidefx::rpc",
                    "Failed to load signing key at {}: {} — uploading SideFX archive unsigned",
                    base::text::path_to_utf8_lossy(key_file), key.error().message());
    return std::nullopt;
  }
  return std::move(*key);
}

} // namespace desktop::creator::storage_sidefx
