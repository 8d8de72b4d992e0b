#include "zel/package/load_manifest.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel::package {
namespace {

// Length of the valid UTF-8 sequence at `s[i]`, or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char c = b(0);
  const std::size_t left = s.size() - i;
  const auto cont = [&](std::size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
  if (c < 0x80)
    return 1;
  if (c >= 0xC2 && c <= 0xDF)
    return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2))
      return 0;
    if (c == 0xE0 && b(1) < 0xA0)
      return 0; // overlong
    if (c == 0xED && b(1) > 0x9F)
      return 0; // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3))
      return 0;
    if (c == 0xF0 && b(1) < 0x90)
      return 0;
    if (c == 0xF4 && b(1) > 0x8F)
      return 0;
    return 4;
  }
  return 0;
}

// The whole file; the error of the open or of a read (a folder opens but does not read).
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  std::string text;
  // One read for a file of the size it has now; a file that grows meanwhile is read on.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(path, size_error);
  if (!size_error) text.resize(static_cast<std::size_t>(size) + 1);
  errno = 0;
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(text.size() + 16384);
    const std::size_t n = std::fread(text.data() + used, 1, text.size() - used, file);
    used += n;
    if (n == 0) break;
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

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = utf8_sequence(text, i);
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

std::string display_path(const std::filesystem::path& path) {
  const std::string& raw = path.native();
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t n = utf8_sequence(raw, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(raw, i, n);
      i += n;
    }
  }
  return out;
}

std::string ManifestError::message() const {
  switch (kind) {
  case Kind::NotFound: return fmt::format("manifest not found: {}", display_path(path));
  case Kind::Read:
    return fmt::format("failed to read manifest at {}: {}", display_path(path), read_error);
  case Kind::Parse:
    return fmt::format("failed to parse manifest at {}: {}", display_path(path),
                       render_read_error(parse_error, text));
  }
  return {};
}

std::expected<std::string, ManifestFileFault>
read_manifest_file(const std::filesystem::path& path) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  if (ec) {
    // Only a file that is not there (or a folder on the way that is not) means "no manifest";
    // a permission or device fault is a failure to read, never silently "nothing".
    const bool absent =
        ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    return std::unexpected(ManifestFileFault{absent, ec.message()});
  }
  auto text = read_file(path);
  if (!text)
    return std::unexpected(ManifestFileFault{false, text.error().message()});
  if (!is_valid_utf8(*text)) {
    return std::unexpected(ManifestFileFault{false, "stream did not contain valid UTF-8"});
  }
  return std::move(*text);
}

std::expected<PackageManifest, ManifestError> load_manifest(const std::filesystem::path& path) {
  auto text = read_manifest_file(path);
  if (!text) {
    if (text.error().not_found) {
      return std::unexpected(ManifestError{ManifestError::Kind::NotFound, path, {}, {}, {}});
    }
    return std::unexpected(
        ManifestError{ManifestError::Kind::Read, path, std::move(text.error().reason), {}, {}});
  }
  auto manifest = read_manifest_text(*text);
  if (!manifest) {
    return std::unexpected(ManifestError{
        ManifestError::Kind::Parse, path, {}, std::move(manifest.error()), std::move(*text)});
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
