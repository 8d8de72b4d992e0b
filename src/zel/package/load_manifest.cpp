#include "zel/package/load_manifest.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/text/utf8.hpp"

namespace zel::package {
namespace {

// The whole file; the error of the open or of a read (a folder opens but does not read).
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  std::string text;
  // One read for a file of the size it has now; a file that grows meanwhile is read on.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(path, size_error);
  if (!size_error)
    text.resize(static_cast<std::size_t>(size) + 1);
  errno = 0;
  std::size_t used = 0;
  for (;;) {
    if (used == text.size())
      text.resize(text.size() + 16384);
    const std::size_t n = std::fread(text.data() + used, 1, text.size() - used, file);
    used += n;
    if (n == 0)
      break;
  }
  text.resize(used);
  const int saved = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    return std::unexpected(std::error_code(saved ? saved : EIO, std::generic_category()));
  return text;
}

} // namespace

std::expected<std::string, ManifestFileFault>
read_manifest_file(const std::filesystem::path& path) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  if (ec) {
    // Only a file that is not there (or a folder on the way that is not) means "no manifest";
    // a permission or device fault is a failure to read, never silently "nothing".
    const bool absent =
        ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    return std::unexpected(ManifestFileFault{absent, IoError::from_code(ec)});
  }
  auto text = read_file(path);
  if (!text)
    return std::unexpected(ManifestFileFault{false, IoError::from_code(text.error())});
  if (!base::text::is_valid_utf8(*text)) {
    return std::unexpected(
        ManifestFileFault{false, IoError::other("stream did not contain valid UTF-8")});
  }
  return std::move(*text);
}

std::expected<PackageManifest, ManifestError> load_manifest(const std::filesystem::path& path) {
  auto text = read_manifest_file(path);
  if (!text) {
    if (text.error().not_found) {
      return std::unexpected(ManifestError{ManifestError::Kind::NotFound, path, {}, {}});
    }
    return std::unexpected(
        ManifestError{ManifestError::Kind::Read, path, std::move(text.error().error), {}});
  }
  auto manifest = read_manifest_text(*text);
  if (!manifest) {
    // The display is rendered against the document text, so it names the line and column.
    return std::unexpected(ManifestError{
        ManifestError::Kind::Parse, path, {}, render_read_error(manifest.error(), *text)});
  }
  return std::move(*manifest);
}

std::filesystem::path tmp_sibling_path(const std::filesystem::path& path) {
  std::filesystem::path out = path;
  out += ".tmp";
  return out;
}

std::optional<std::filesystem::path> userprofile_dir() {
  const char* value = std::getenv("USERPROFILE");
  if (value == nullptr)
    return std::nullopt;
  return std::filesystem::path(value);
}

} // namespace zel::package
