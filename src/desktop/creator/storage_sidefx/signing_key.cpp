#include "desktop/creator/storage_sidefx/signing_key.hpp"

#include <filesystem>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"

namespace desktop::creator::storage_sidefx {

std::optional<::zel::core::PackageSigningKey> load_sidefx_signing_key() {
  auto key = ::zel::core::load_machine_signing_key();
  if (!key) {
    base::log::warn("brackenfold_desktop_lib::commands::storage_sidefx::rpc",
                    "Failed to load signing key at {}: {} — uploading SideFX archive unsigned",
                    base::text::path_to_utf8_lossy(::zel::core::machine_signing_key_file()),
                    key.error().message());
    return std::nullopt;
  }
  return std::move(*key);
}

} // namespace desktop::creator::storage_sidefx
