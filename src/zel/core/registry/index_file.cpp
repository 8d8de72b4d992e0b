#include "zel/core/registry/index_file.hpp"

#include "base/text/lowercase.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/read_whole_file.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

RegistryError parse_error(std::string text) {
  return RegistryError(RegistryError::ParseError{std::move(text)});
}

bool is_safe_part(std::string_view part) {
  return !part.empty() && part != "." && part != ".." &&
         part.find_first_of(std::string_view("\\\0", 2)) == std::string_view::npos;
}

} // namespace

std::expected<std::filesystem::path, RegistryError>
index_file_path(const std::filesystem::path& root, std::string_view name) {
  const auto not_scoped = [&] {
    return parse_error(
        fmt::format("Package name '{}' is not a scoped path (expected 'creator/slug')", name));
  };
  const std::string lower = base::text::to_lowercase(name);
  const auto slash = lower.find('/');
  if (slash == std::string::npos)
    return std::unexpected(not_scoped());
  std::filesystem::path file = root;
  std::string_view rest(lower);
  for (;;) {
    const auto end = rest.find('/');
    const std::string_view part = rest.substr(0, end);
    if (!is_safe_part(part))
      return std::unexpected(not_scoped());
    if (end == std::string_view::npos) {
      file /= std::string(part) + ".json";
      return file;
    }
    file /= std::string(part);
    rest.remove_prefix(end + 1);
  }
}

std::expected<std::vector<RegistryEntry>, RegistryError>
parse_index_text(std::string_view text, const std::filesystem::path& file) {
  std::vector<RegistryEntry> entries;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    const std::string_view line = base::text::trim_whitespace(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty())
      continue;
    auto entry = parse_registry_entry_line(line);
    if (!entry)
      return std::unexpected(
          parse_error(fmt::format("Failed to parse line {} of {}: {}", number,
                                  base::text::path_to_utf8_lossy(file), entry.error().message())));
    entries.push_back(std::move(*entry));
  }
  return entries;
}

std::expected<std::vector<RegistryEntry>, RegistryError>
read_index_file(const std::filesystem::path& file) {
  const auto io_error = [&](base::fs::IoError source) {
    return RegistryError(
        RegistryError::Io{base::fs::IoOp{"read registry index", file, std::move(source)}});
  };
  auto bytes = platform::fs::read_whole_file(file);
  if (!bytes)
    return std::unexpected(io_error(base::fs::IoError::from_code(bytes.error())));
  if (!base::text::is_valid_utf8(*bytes))
    return std::unexpected(
        io_error(base::fs::IoError{std::make_error_code(std::errc::illegal_byte_sequence),
                                   "stream did not contain valid UTF-8"}));
  return parse_index_text(*bytes, file);
}

} // namespace zel::core
