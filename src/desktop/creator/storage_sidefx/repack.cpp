#include "desktop/creator/storage_sidefx/repack.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include "base/archive/zip_reader.hpp"
#include "base/archive/zip_writer.hpp"

namespace desktop::creator::storage_sidefx {
namespace {

using base::archive::ZipError;

AppError package_error(std::string_view what, const ZipError& error) {
  return AppError{ErrorCode::PackageError, fmt::format("{}: {}", what, error.text), std::nullopt};
}
AppError internal_error(std::string_view what, const ZipError& error) {
  return AppError{ErrorCode::InternalError, fmt::format("{}: {}", what, error.text), std::nullopt};
}

} // namespace

std::expected<void, AppError> repack_for_sidefx(const std::filesystem::path& input,
                                                std::string_view name,
                                                std::string_view package_json,
                                                const std::filesystem::path& output,
                                                std::chrono::sys_seconds modified) {
  auto zip = base::archive::ZipArchive::open_file(input);
  if (!zip)
    return std::unexpected(package_error("Failed to open archive for repack", zip.error()));
  auto writer = base::archive::ZipWriter::create(output);
  if (!writer)
    return std::unexpected(internal_error("Failed to start JSON in zip", writer.error()));
  writer->set_timestamp(base::archive::dos_timestamp(modified));

  const std::string json_name = std::string(name) + ".json";
  const std::string folder = std::string(name) + "/";
  const std::span json_bytes(reinterpret_cast<const std::uint8_t*>(package_json.data()),
                             package_json.size());
  if (auto added = writer->add_bytes(json_name, json_bytes); !added)
    return std::unexpected(internal_error("Failed to write JSON to zip", added.error()));
  if (auto added = writer->add_directory(folder); !added)
    return std::unexpected(internal_error("Failed to mkdir in zip", added.error()));
  std::unordered_set<std::string> written{json_name, folder};

  for (std::size_t i = 0; i < zip->size(); ++i) {
    auto reader = zip->open_entry(i);
    if (!reader)
      return std::unexpected(package_error("Failed to read archive entry", reader.error()));
    const std::string& entry = zip->entry(i).name;
    if (entry == json_name)
      continue;
    std::string target = entry.starts_with(folder) ? entry : folder + entry;
    if (!written.insert(target).second)
      continue;
    if (entry.ends_with('/') || entry.ends_with('\\')) {
      if (auto added = writer->add_directory(target); !added)
        return std::unexpected(internal_error("Failed to mkdir in zip", added.error()));
      continue;
    }
    // A failure of the entry's own data is the input's fault; any other, the writer's.
    std::optional<ZipError> read_failure;
    auto added = writer->add_reader(
        target, [&](std::span<std::uint8_t> buffer) -> std::expected<std::size_t, ZipError> {
          auto n = reader->read(buffer.data(), buffer.size());
          if (!n)
            read_failure = n.error();
          return n;
        });
    if (read_failure)
      return std::unexpected(package_error("Failed to read archive entry", *read_failure));
    if (!added)
      return std::unexpected(internal_error("Failed to write to zip", added.error()));
  }
  if (auto finished = writer->finish(); !finished)
    return std::unexpected(internal_error("Failed to finalize repacked zip", finished.error()));
  return {};
}

} // namespace desktop::creator::storage_sidefx
