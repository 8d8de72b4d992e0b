#include "zel/core/fetch/extract.hpp"

#include "base/archive/tar_reader.hpp"
#include "base/archive/zip_reader.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "zel/core/fetch/archive_root.hpp"
#include "zel/core/fetch/tree_writer.hpp"

#include "platform/fs/directory.hpp"
#include "platform/fs/file.hpp"

#include <fmt/format.h>
#include <vector>

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::archive_fetcher::extract";
constexpr std::string_view kInvalidPathWarning = "Skipping file with invalid path in archive";

using base::fs::IoError;

ArchiveError io_failure(base::fs::IoError error) {
  return ArchiveError::io_error(std::move(error));
}

std::expected<void, ArchiveError> create_destination(const std::filesystem::path& destination) {
  std::error_code ec;
  std::filesystem::create_directories(destination, ec);
  if (ec)
    return std::unexpected(io_failure(base::fs::IoError::from_code(ec)));
  return {};
}

// What an entry's bytes pass through on their way from a decoder to the file: small enough to
// stay in the processor's cache between the decoder's write and the system's copy.
constexpr std::size_t kCopyBytes = 64 * 1024;

// Copies one zip entry's bytes into `fd` through `buffer`, on this thread: a writer thread of
// its own would overlap decoding with writing but costs more processor time in hand-overs
// than it saves, which on a machine whose cores are all busy is time taken from other work.
std::expected<void, ArchiveError> copy_entry(base::archive::ZipEntryReader& reader, int fd,
                                             std::span<std::uint8_t> buffer) {
  for (;;) {
    auto n = reader.read(buffer.data(), buffer.size());
    if (!n)
      return std::unexpected(io_failure(io_error_from_zip(n.error())));
    if (*n == 0)
      return {};
    if (auto written = write_all(fd, buffer.first(*n)); !written)
      return std::unexpected(io_failure(written.error()));
  }
}

// Copies the tar entry's bytes into `fd` straight from the reader's buffers.
std::expected<void, ArchiveError> copy_entry(base::archive::TarGzReader& reader, int fd) {
  for (;;) {
    auto piece = reader.read_data(SIZE_MAX);
    // A stream that breaks inside an entry's data breaks the walk over all names.
    if (!piece)
      return std::unexpected(ArchiveError::extraction(piece.error().message()));
    if (piece->empty())
      return {};
    if (auto written = write_all(fd, *piece); !written)
      return std::unexpected(io_failure(written.error()));
  }
}

bool has_nul(std::string_view name) {
  return name.find('\0') != std::string_view::npos;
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

// The folders `create_directories` had to make for the destination, outermost first.
std::expected<std::vector<std::filesystem::path>, ArchiveError>
create_destination_tracked(const std::filesystem::path& destination) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path p = destination; !p.empty() && !std::filesystem::exists(p, ec);
       p = p.parent_path()) {
    missing.insert(missing.begin(), p);
    if (p == p.parent_path())
      break;
  }
  if (auto created = create_destination(destination); !created)
    return std::unexpected(created.error());
  return missing;
}

// Removes the folders made for the destination again, innermost first, while empty.
void remove_created(const std::vector<std::filesystem::path>& created) {
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    std::error_code ec;
    if (!std::filesystem::remove(*it, ec))
      break;
  }
}

// A private folder inside the destination for files whose final place is not known yet.
class StagingFolder {
public:
  static std::expected<StagingFolder, base::fs::IoError>
  create(const std::filesystem::path& destination) {
    auto made = platform::fs::make_temp_dir(destination / ".zel-extract-");
    if (!made)
      return std::unexpected(base::fs::IoError::from_code(made.error()));
    return StagingFolder(made->string());
  }
  std::string file(std::size_t index) const { return path_ + "/" + std::to_string(index); }
  // Usually every staged file has moved to its place and the folder is empty.
  void remove() {
    std::error_code ec;
    if (!std::filesystem::remove(path_, ec))
      std::filesystem::remove_all(path_, ec);
  }

private:
  explicit StagingFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

enum class ArchiveFormat { Zip, TarGz };

// The format from an archive's first (up to four) bytes; the name plays no part.
std::expected<ArchiveFormat, ArchiveError> archive_format(std::span<const std::uint8_t> magic) {
  const std::size_t n = magic.size();
  if (n >= 4 && magic[0] == 0x50 && magic[1] == 0x4B && magic[2] == 0x03 && magic[3] == 0x04)
    return ArchiveFormat::Zip;
  if (n >= 2 && magic[0] == 0x1F && magic[1] == 0x8B)
    return ArchiveFormat::TarGz;
  std::string shown;
  for (std::size_t i = 0; i < n; ++i)
    shown += fmt::format("{}{:02X}", i == 0 ? "" : ", ", magic[i]);
  return std::unexpected(ArchiveError::extraction(
      fmt::format("Unrecognized archive format (magic bytes: [{}]); expected ZIP (PK..) or "
                  "gzip/tar.gz (1F 8B)",
                  shown)));
}

std::expected<void, ArchiveError>
extract_zip_from(std::unique_ptr<base::archive::ByteSource> source,
                 const std::filesystem::path& destination);
std::expected<void, ArchiveError> extract_tar_gz_from(base::archive::TarGzReader reader,
                                                      const std::filesystem::path& destination);

} // namespace

ArchiveError archive_error_from_zip(const base::archive::ZipError& error) {
  return ArchiveError::extraction(error.message());
}

base::fs::IoError io_error_from_zip(const base::archive::ZipError& error) {
  if (error.code && error.text == error.code.message())
    return base::fs::IoError::from_code(error.code);
  return base::fs::IoError::other(error.text);
}

std::expected<void, ArchiveError> extract_archive(const std::filesystem::path& archive,
                                                  const std::filesystem::path& destination) {
  std::uint8_t magic[4];
  std::size_t n = 0;
  {
    auto fd = platform::fs::open_read(archive);
    if (!fd)
      return std::unexpected(io_failure(base::fs::IoError::from_code(fd.error())));
    auto read = platform::fs::read_some(fd->get(), magic, sizeof magic);
    if (!read)
      return std::unexpected(io_failure(base::fs::IoError::from_code(read.error())));
    n = *read;
  }
  auto format = archive_format(std::span(magic, n));
  if (!format)
    return std::unexpected(std::move(format.error()));
  return *format == ArchiveFormat::Zip ? extract_zip(archive, destination)
                                       : extract_tar_gz(archive, destination);
}

std::expected<void, ArchiveError> extract_archive_bytes(std::span<const std::uint8_t> bytes,
                                                        const std::filesystem::path& destination) {
  auto format = archive_format(bytes.first(std::min<std::size_t>(bytes.size(), 4)));
  if (!format)
    return std::unexpected(std::move(format.error()));
  if (*format == ArchiveFormat::Zip)
    return extract_zip_from(
        base::archive::memory_source(
            std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end())),
        destination);
  auto reader = base::archive::TarGzReader::open_memory(bytes);
  if (!reader)
    return std::unexpected(ArchiveError::extraction(reader.error().message()));
  return extract_tar_gz_from(std::move(*reader), destination);
}

std::expected<void, ArchiveError> extract_zip(const std::filesystem::path& archive,
                                              const std::filesystem::path& destination) {
  // Only opening the file is an I/O error; anything wrong with its directory is a reading one.
  auto source = base::archive::open_file_source(archive);
  if (!source)
    return std::unexpected(io_failure(base::fs::IoError::from_code(source.error())));
  return extract_zip_from(std::move(*source), destination);
}

namespace {

std::expected<void, ArchiveError>
extract_zip_from(std::unique_ptr<base::archive::ByteSource> source,
                 const std::filesystem::path& destination) {
  auto zip = base::archive::ZipArchive::open(std::move(source));
  if (!zip)
    return std::unexpected(archive_error_from_zip(zip.error()));
  std::vector<std::string> names;
  names.reserve(zip->size());
  for (std::size_t i = 0; i < zip->size(); ++i)
    names.push_back(zip->entry(i).name);
  ArchiveRoot root = detect_archive_root(names);
  if (auto created = create_destination(destination); !created)
    return created;

  TreeWriter writer(destination);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kCopyBytes);
  for (std::size_t i = 0; i < zip->size(); ++i) {
    auto reader = zip->open_entry(i);
    if (!reader)
      return std::unexpected(archive_error_from_zip(reader.error()));
    const base::archive::ZipEntry& entry = zip->entry(i);
    if (root.package_json && entry.name == *root.package_json)
      continue;

    auto safe = zip_safe_name(entry.name);
    if (!safe) {
      base::log::warn(kTarget, kInvalidPathWarning);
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
    const platform::UniqueFd file(*fd);
    if (auto copied = copy_entry(*reader, file.get(), std::span(buffer.get(), kCopyBytes)); !copied)
      return copied;
  }
  return {};
}

std::expected<void, ArchiveError> extract_tar_gz_from(base::archive::TarGzReader reader,
                                                      const std::filesystem::path& destination) {
  // The root must be known from all names before the first entry is placed. Rather than
  // decompress the archive twice, one pass reads every header and stages each regular
  // file's bytes in a private folder inside the destination; the second pass only moves
  // staged files to their places, in archive order, with the same rules and failures.
  auto created = create_destination_tracked(destination);
  if (!created)
    return std::unexpected(created.error());
  auto staging = StagingFolder::create(destination);
  if (!staging) {
    remove_created(*created);
    return std::unexpected(io_failure(staging.error()));
  }

  struct Staged {
    std::string path;
    char type;
    bool has_file;
    bool placeable;
  };
  std::vector<Staged> entries;
  std::vector<std::string> names;
  auto stage_all = [&]() -> std::expected<void, ArchiveError> {
    for (;;) {
      auto next = reader.next();
      if (!next)
        return std::unexpected(ArchiveError::extraction(next.error().message()));
      if (!*next)
        return {};
      const base::archive::TarEntry& entry = **next;
      names.push_back(base::text::to_utf8_lossy(entry.path));
      bool regular = entry.type == '0' || entry.type == '\0';
      // A name holding a NUL names no file the system can make; it is skipped below.
      bool placeable = !has_nul(entry.path);
      entries.push_back({entry.path, entry.type, regular && placeable, placeable});
      if (!regular || !placeable)
        continue;
      auto file = platform::fs::create_new(staging->file(entries.size() - 1));
      if (!file)
        return std::unexpected(io_failure(base::fs::IoError::from_code(file.error())));
      if (auto copied = copy_entry(reader, file->get()); !copied)
        return copied;
    }
  };
  auto staged = stage_all();
  if (!staged) {
    staging->remove();
    // A walk failure leaves no trace, as when the names are read before anything is written.
    if (staged.error().is<ArchiveError::ExtractionError>())
      remove_created(*created);
    return staged;
  }

  ArchiveRoot root = detect_archive_root(names);
  TreeWriter writer(destination);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Staged& entry = entries[i];
    if (root.package_json && names[i] == *root.package_json)
      continue;
    if (!entry.placeable) {
      base::log::warn(kTarget, kInvalidPathWarning);
      continue;
    }
    auto placed = place_entry(entry.path, root);
    if (!placed) {
      staging->remove();
      return std::unexpected(placed.error());
    }
    if (!*placed)
      continue;
    const auto& parts = **placed;

    std::expected<void, base::fs::IoError> done;
    if (entry.type == '5') {
      done = writer.create_folder(parts);
    } else if (!entry.has_file) {
      std::string_view relative =
          root.prefix ? strip_root_prefix(entry.path, *root.prefix) : std::string_view(entry.path);
      base::log::debug(kTarget, "Skipping non-regular tar entry: {} ({})",
                       base::text::to_utf8_lossy(relative),
                       base::archive::tar_type_name(entry.type));
    } else {
      done = writer.place_file(parts, staging->file(i));
    }
    if (!done) {
      staging->remove();
      return std::unexpected(io_failure(done.error()));
    }
  }
  staging->remove();
  return {};
}

} // namespace

std::expected<void, ArchiveError> extract_tar_gz(const std::filesystem::path& archive,
                                                 const std::filesystem::path& destination) {
  // Opening is checked first so that a missing or unreadable file is an I/O error, not a
  // decoding one.
  if (auto opened = platform::fs::open_read(archive); !opened)
    return std::unexpected(io_failure(base::fs::IoError::from_code(opened.error())));
  auto reader = base::archive::TarGzReader::open_file(archive);
  if (!reader)
    return std::unexpected(ArchiveError::extraction(reader.error().message()));
  return extract_tar_gz_from(std::move(*reader), destination);
}

} // namespace zel::core
