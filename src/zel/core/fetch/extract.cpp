#include "zel/core/fetch/extract.hpp"

#include "base/archive/tar_reader.hpp"
#include "base/archive/zip_reader.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "zel/core/fetch/archive_root.hpp"
#include "zel/core/fetch/tree_writer.hpp"

#include <cerrno>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>
#include <vector>

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::archive_fetcher::extract";
// One copy buffer per extraction; large pieces keep the syscall count per byte low.
constexpr std::size_t kCopyBuffer = 256 * 1024;

using package::IoError;

ArchiveError io_failure(IoError error) {
  return ArchiveError::io_error(std::move(error));
}

std::expected<void, ArchiveError> create_destination(const std::filesystem::path& destination) {
  std::error_code ec;
  std::filesystem::create_directories(destination, ec);
  if (ec)
    return std::unexpected(io_failure(IoError::from_code(ec)));
  return {};
}

IoError io_from_zip(const base::archive::ZipError& error) {
  if (error.code && error.text == error.code.message())
    return IoError::from_code(error.code);
  return IoError::other(error.text);
}

// Steps shared by both formats: the JSON skip, the root strip, the empty skip and the
// traversal check. Returns the relative path's parts, or nothing to skip the entry.
std::expected<std::optional<std::vector<std::string_view>>, ArchiveError>
place_entry(std::string_view relative, const ArchiveRoot& root) {
  if (root.prefix)
    relative = strip_root_prefix(relative, *root.prefix);
  if (relative.empty())
    return std::nullopt;
  if (auto checked = check_path_traversal(relative); !checked)
    return std::unexpected(checked.error());
  auto parts = relative_parts(relative);
  // An absolute or drive-prefixed path would leave the destination.
  if (!parts)
    return std::unexpected(ArchiveError::traversal(base::text::to_utf8_lossy(relative)));
  return parts;
}

class FileCloser {
public:
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser() { ::close(fd_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

private:
  int fd_;
};

} // namespace

ArchiveError archive_error_from_zip(const base::archive::ZipError& error) {
  return ArchiveError::extraction(error.message());
}

ArchiveError archive_error_from_io(const IoError& error) {
  return ArchiveError::extraction(error.message());
}

std::expected<void, ArchiveError> extract_archive(const std::filesystem::path& archive,
                                                  const std::filesystem::path& destination) {
  int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(io_failure(IoError::from_errno(errno)));
  unsigned char magic[4];
  ssize_t n;
  do {
    n = ::read(fd, magic, sizeof magic);
  } while (n < 0 && errno == EINTR);
  int read_error = errno;
  ::close(fd);
  if (n < 0)
    return std::unexpected(io_failure(IoError::from_errno(read_error)));

  if (n >= 4 && magic[0] == 0x50 && magic[1] == 0x4B && magic[2] == 0x03 && magic[3] == 0x04)
    return extract_zip(archive, destination);
  if (n >= 2 && magic[0] == 0x1F && magic[1] == 0x8B)
    return extract_tar_gz(archive, destination);
  std::string shown;
  for (ssize_t i = 0; i < n; ++i)
    shown += fmt::format("{}{:02X}", i == 0 ? "" : ", ", magic[i]);
  return std::unexpected(ArchiveError::extraction(
      fmt::format("Unrecognized archive format (magic bytes: [{}]); expected ZIP (PK..) or "
                  "gzip/tar.gz (1F 8B)",
                  shown)));
}

std::expected<void, ArchiveError> extract_zip(const std::filesystem::path& archive,
                                              const std::filesystem::path& destination) {
  auto zip = base::archive::ZipArchive::open_file(archive);
  if (!zip) {
    if (zip.error().kind == base::archive::ZipError::Kind::Io)
      return std::unexpected(io_failure(io_from_zip(zip.error())));
    return std::unexpected(archive_error_from_zip(zip.error()));
  }
  std::vector<std::string> names;
  names.reserve(zip->size());
  for (std::size_t i = 0; i < zip->size(); ++i)
    names.push_back(zip->entry(i).name);
  ArchiveRoot root = detect_archive_root(names);
  if (auto created = create_destination(destination); !created)
    return created;

  TreeWriter writer(destination);
  std::vector<std::uint8_t> buffer(kCopyBuffer);
  for (std::size_t i = 0; i < zip->size(); ++i) {
    auto reader = zip->open_entry(i);
    if (!reader)
      return std::unexpected(archive_error_from_zip(reader.error()));
    const base::archive::ZipEntry& entry = zip->entry(i);
    if (root.package_json && entry.name == *root.package_json)
      continue;

    auto safe = zip_safe_name(entry.name);
    if (!safe) {
      base::log::warn(kTarget, "Skipping file with invalid path in archive");
      continue;
    }
    auto placed = place_entry(*safe, root);
    if (!placed)
      return std::unexpected(placed.error());
    if (!*placed)
      continue;
    const auto& parts = **placed;

    if (entry.is_symlink()) {
      std::string_view relative = root.prefix ? strip_root_prefix(*safe, *root.prefix) : *safe;
      base::log::warn(kTarget, "Skipping symlink entry in archive: {} (links are not extracted)",
                      base::text::to_utf8_lossy(relative));
      continue;
    }
    if (entry.name.ends_with('/') || entry.name.ends_with('\\')) {
      if (auto made = writer.create_folder(parts); !made)
        return std::unexpected(io_failure(made.error()));
      continue;
    }
    auto fd = writer.create_file(parts);
    if (!fd)
      return std::unexpected(io_failure(fd.error()));
    FileCloser closer(*fd);
    for (;;) {
      auto n = reader->read(buffer.data(), buffer.size());
      if (!n)
        return std::unexpected(io_failure(io_from_zip(n.error())));
      if (*n == 0)
        break;
      if (auto written = write_all(*fd, std::span(buffer.data(), *n)); !written)
        return std::unexpected(io_failure(written.error()));
    }
  }
  return {};
}

std::expected<void, ArchiveError> extract_tar_gz(const std::filesystem::path& archive,
                                                 const std::filesystem::path& destination) {
  auto open = [&]() -> std::expected<base::archive::TarGzReader, ArchiveError> {
    // Opening is checked first so that a missing or unreadable file is an I/O error, not a
    // decoding one.
    int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return std::unexpected(io_failure(IoError::from_errno(errno)));
    ::close(fd);
    auto reader = base::archive::TarGzReader::open_file(archive);
    if (!reader)
      return std::unexpected(ArchiveError::extraction(reader.error()));
    return std::move(*reader);
  };

  // Pass 1: every name, since the root must be known before the first entry is written.
  std::vector<std::string> names;
  {
    auto reader = open();
    if (!reader)
      return std::unexpected(reader.error());
    for (;;) {
      auto entry = reader->next();
      if (!entry)
        return std::unexpected(ArchiveError::extraction(entry.error()));
      if (!*entry)
        break;
      names.push_back(base::text::to_utf8_lossy((*entry)->path));
    }
  }
  ArchiveRoot root = detect_archive_root(names);
  if (auto created = create_destination(destination); !created)
    return created;

  // Pass 2: writing.
  auto reader = open();
  if (!reader)
    return std::unexpected(reader.error());
  TreeWriter writer(destination);
  for (;;) {
    auto next = reader->next();
    if (!next)
      return std::unexpected(ArchiveError::extraction(next.error()));
    if (!*next)
      break;
    const base::archive::TarEntry& entry = **next;
    if (root.package_json && base::text::to_utf8_lossy(entry.path) == *root.package_json)
      continue;
    auto placed = place_entry(entry.path, root);
    if (!placed)
      return std::unexpected(placed.error());
    if (!*placed)
      continue;
    const auto& parts = **placed;

    if (entry.type == '5') {
      if (auto made = writer.create_folder(parts); !made)
        return std::unexpected(io_failure(made.error()));
      continue;
    }
    if (entry.type != '0' && entry.type != '\0') {
      std::string_view relative =
          root.prefix ? strip_root_prefix(entry.path, *root.prefix) : std::string_view(entry.path);
      base::log::debug(kTarget, "Skipping non-regular tar entry: {} ({})",
                       base::text::to_utf8_lossy(relative),
                       base::archive::tar_type_name(entry.type));
      continue;
    }
    auto fd = writer.create_file(parts);
    if (!fd)
      return std::unexpected(io_failure(fd.error()));
    FileCloser closer(*fd);
    for (;;) {
      auto piece = reader->read_data(kCopyBuffer);
      if (!piece)
        return std::unexpected(io_failure(IoError::other(piece.error())));
      if (piece->empty())
        break;
      if (auto written = write_all(*fd, *piece); !written)
        return std::unexpected(io_failure(written.error()));
    }
  }
  return {};
}

} // namespace zel::core
