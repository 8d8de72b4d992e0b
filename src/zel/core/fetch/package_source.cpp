#include "zel/core/fetch/package_source.hpp"

#include "base/crypto/sha256.hpp"
#include "base/crypto/sha256_file.hpp"
#include "platform/fs/file.hpp"

#include <vector>

namespace zel::core {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

PackageSourceError unsupported(std::string text) {
  return PackageSourceError::UnsupportedChecksum{std::move(text)};
}

// Reads of 64 KiB keep the syscall count low and the buffer in the processor's cache; a bigger
// one costs a sync that installs many packages at once more in memory first touched than its
// fewer reads save.
constexpr std::size_t kReadBuffer = 64 * 1024;

} // namespace

std::expected<PackageSource, PackageSourceError> make_package_source(std::string url,
                                                                     std::string version) {
  if (!url.starts_with("https://") && !url.starts_with("http://"))
    return std::unexpected(PackageSourceError(
        PackageSourceError::InvalidUrl{"URL must start with https:// or http://: " + url}));
  if (version.empty())
    return std::unexpected(
        PackageSourceError(PackageSourceError::InvalidVersion{"Version cannot be empty"}));
  if (version.front() == '.' || version.back() == '.')
    return std::unexpected(PackageSourceError(
        PackageSourceError::InvalidVersion{"Version has invalid format: " + version}));
  return PackageSource{std::move(url), std::move(version), std::nullopt};
}

std::expected<PackageSource, PackageSourceError>
parse_checksum(PackageSource source, const std::optional<std::string>& checksum_text) {
  if (!checksum_text)
    return source;
  const std::string& text = *checksum_text;
  std::string_view digits;
  if (text.size() == 71 && text.starts_with("sha256:")) {
    digits = std::string_view(text).substr(7);
  } else if (text.size() == 64) {
    digits = text;
  } else {
    return std::unexpected(unsupported(text));
  }
  std::string lower;
  lower.reserve(64);
  for (char c : digits) {
    if (!is_hex_digit(c))
      return std::unexpected(unsupported(text));
    lower.push_back(c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  source.checksum = std::move(lower);
  return source;
}

std::expected<std::string, ArchiveError> sha256_file_hex(const std::filesystem::path& path) {
  auto fd = platform::fs::open_read(path);
  if (!fd)
    return std::unexpected(ArchiveError::io_error(base::fs::IoError::from_code(fd.error())));
  base::crypto::Sha256 hash;
  std::vector<std::uint8_t> buffer(kReadBuffer);
  if (auto fed = base::crypto::sha256_update_from_file(hash, fd->get(), buffer); !fed)
    return std::unexpected(ArchiveError::io_error(base::fs::IoError::from_code(fed.error())));
  return base::crypto::to_hex(hash.finish());
}

std::filesystem::path fetcher_install_dir(const std::filesystem::path& base, std::string_view name,
                                          std::string_view version) {
  std::string file_name(name);
  for (char& c : file_name)
    if (c == '/')
      c = '-';
  file_name += '-';
  file_name += version;
  return base / file_name;
}

} // namespace zel::core
