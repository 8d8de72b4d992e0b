// The package signing key an archive for SideFX package hosting is signed with: the package
// manager's `~/.zel/signing-key.bin`, when there is one that loads.
#pragma once

#include <optional>

#include "zel/core/pack/signing.hpp"

namespace desktop::creator::storage_sidefx {

// None without a key file, silently; none after a warning when the file does not load, so
// that the upload goes on unsigned.
std::optional<::zel::core::PackageSigningKey> load_sidefx_signing_key();

} // namespace desktop::creator::storage_sidefx
