// A remote package archive (`PackageSource`): its checks on making, the checksum text's
// normalisation, and the SHA-256 of a downloaded archive file.
#pragma once

#include "zel/core/error/archive_error.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zel::core {

struct PackageSource {
  std::string url;
  std::string version;
  // 64 lower-case hexadecimal digits: the SHA-256 of the archive file.
  std::optional<std::string> checksum;
};

// Checks the URL scheme and the version text, in that order; the source has no checksum.
std::expected<PackageSource, PackageSourceError> make_package_source(std::string url,
                                                                     std::string version);

// Accepts "sha256:" followed by 64 hex digits, or 64 bare hex digits, in either case, and
// stores them in lower case. An absent text leaves the source unchanged.
std::expected<PackageSource, PackageSourceError>
parse_checksum(PackageSource source, const std::optional<std::string>& checksum_text);

// The SHA-256 of a file's bytes, as 64 lower-case hexadecimal digits. Blocks.
std::expected<std::string, ArchiveError> sha256_file_hex(const std::filesystem::path& path);

// `base`/"{name with '/' as '-'}-{version}": one package version's fetch folder; its file
// name also names the cached archive.
std::filesystem::path fetcher_install_dir(const std::filesystem::path& base, std::string_view name,
                                          std::string_view version);

} // namespace zel::core
