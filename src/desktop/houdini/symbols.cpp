#include "desktop/houdini/symbols.hpp"

#include <system_error>
#include <vector>

#include <fmt/core.h>

#include "base/archive/zip_reader.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/download.hpp"
#include "desktop/houdini/install_version.hpp"
#include "desktop/houdini/stream_download.hpp"
#include "desktop/records/labelled_errors.hpp"
#include "platform/fs/file.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sidefx::symbols";

constexpr StreamTexts kSymbolsTexts{
    "Symbols download request failed: ", "Symbols download failed with status ",
    "Failed to create symbols file: ",   "Symbols stream error: ",
    "Failed to write symbols data: ",    "Failed to flush symbols file: ",
    "Symbols download cancelled"};

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

std::string text(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of a leading "C:" or "\\server\share" prefix, 0 when there is none.
std::size_t prefix_length(std::string_view name) {
  if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':')
    return 2;
  if (name.size() >= 2 && is_separator(name[0]) && is_separator(name[1])) {
    std::size_t pos = 2;
    for (int part = 0; part < 2; ++part) {
      while (pos < name.size() && !is_separator(name[pos]))
        ++pos;
      if (part == 0 && pos < name.size())
        ++pos;
    }
    return pos;
  }
  return 0;
}

double percent(std::uint64_t done, std::uint64_t total) {
  return total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total) * 100.0;
}

} // namespace

std::optional<fs::path> symbols_entry_path(std::string_view stored_name) {
  if (stored_name.find('\0') != std::string_view::npos)
    return std::nullopt;
  // A prefix and a root separator only ever stand at the start, where nothing was kept yet:
  // they are dropped.
  std::string_view rest = stored_name.substr(prefix_length(stored_name));
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end]))
      ++end;
    const std::string_view part = rest.substr(start, end - start);
    if (part == "..") {
      if (kept.empty())
        return std::nullopt;
      kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    start = end + 1;
  }
  if (kept.empty())
    return std::nullopt;
  fs::path path;
  for (const auto part : kept)
    path /= fs::path(std::string(part));
  return path;
}

std::expected<std::uint64_t, AppError> extract_symbols_archive(const fs::path& archive,
                                                               const fs::path& root) {
  {
    auto probe = platform::fs::open_read(archive);
    if (!probe)
      return std::unexpected(
          error(ErrorCode::FilesystemError,
                "Failed to open symbols archive: " + platform::os_error_text(probe.error())));
  }
  auto zip = base::archive::ZipArchive::open_file(archive);
  if (!zip)
    return std::unexpected(error(ErrorCode::InternalError,
                                 "Failed to read symbols archive: " + zip.error().message()));
  std::uint64_t written = 0;
  std::vector<char> buffer(8192);
  for (std::size_t i = 0; i < zip->size(); ++i) {
    auto reader = zip->open_entry(i);
    if (!reader)
      return std::unexpected(
          error(ErrorCode::InternalError,
                fmt::format("Failed to read archive entry {}: {}", i, reader.error().message())));
    const std::string& name = zip->entry(i).name;
    const auto relative = symbols_entry_path(name);
    if (!relative)
      continue;
    const fs::path out = root / *relative;
    std::error_code ec;
    if (!name.empty() && is_separator(name.back())) {
      fs::create_directories(out, ec);
      if (ec)
        return std::unexpected(
            error(ErrorCode::FilesystemError,
                  fmt::format("Failed to create {}: {}", text(out), platform::os_error_text(ec))));
      continue;
    }
    fs::create_directories(out.parent_path(), ec);
    if (ec)
      return std::unexpected(error(ErrorCode::FilesystemError,
                                   fmt::format("Failed to create {}: {}", text(out.parent_path()),
                                               platform::os_error_text(ec))));
    auto fd = platform::fs::open_write(out);
    if (!fd)
      return std::unexpected(
          error(ErrorCode::FilesystemError, fmt::format("Failed to create {}: {}", text(out),
                                                        platform::os_error_text(fd.error()))));
    while (true) {
      auto read = reader->read(buffer.data(), buffer.size());
      if (!read)
        return std::unexpected(
            error(ErrorCode::FilesystemError,
                  fmt::format("Failed to write {}: {}", text(out), read.error().message())));
      if (*read == 0)
        break;
      if (auto put = platform::fs::write_all(fd->get(), buffer.data(), *read); !put)
        return std::unexpected(
            error(ErrorCode::FilesystemError, fmt::format("Failed to write {}: {}", text(out),
                                                          platform::os_error_text(put.error()))));
    }
    if (auto closed = platform::fs::close(std::move(*fd)); !closed)
      return std::unexpected(
          error(ErrorCode::FilesystemError, fmt::format("Failed to write {}: {}", text(out),
                                                        platform::os_error_text(closed.error()))));
    ++written;
  }
  return written;
}

std::expected<void, AppError> install_symbols(const api::ApiClient& api, std::string_view version,
                                              std::string_view build,
                                              const std::optional<std::string>& organization,
                                              const fs::path& root, const std::atomic<bool>& cancel,
                                              const SideFxProgressSink& sink) {
  const std::string platform_id(platform::host().sidefx_build_platform);
  auto info = api::fetch_sidefx_download_info(
      api, api::sidefx_download_path("houdini", version, build, platform_id, organization));
  if (!info)
    return std::unexpected(std::move(info.error()));
  if (!info->pdb_download_url || info->pdb_download_url->empty())
    return std::unexpected(error(ErrorCode::HoudiniError, "SideFX does not provide a "
                                                          "debug-symbols package for this "
                                                          "build/platform."));
  auto dir = environment::downloads_dir();
  if (!dir)
    return std::unexpected(std::move(dir.error()));
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec)
    return std::unexpected(records::failed_to_create_downloads_dir(platform::os_error_text(ec)));
  const std::string name = fmt::format("houdini-{}.{}-{}-pdb.zip", version, build, platform_id);
  if (!is_safe_download_name(name))
    return std::unexpected(
        error(ErrorCode::ValidationError, "Not a usable Houdini version and build: " + name));
  const fs::path archive = *dir / name;

  StreamOptions options;
  options.on_progress = [&](std::uint64_t written, std::uint64_t total) {
    emit_symbols_progress(sink, "downloading", percent(written, total), written, total,
                          "Downloading debug symbols...");
  };
  auto streamed = stream_to_file(*info->pdb_download_url, archive, cancel, kSymbolsTexts, options);
  if (!streamed)
    return std::unexpected(std::move(streamed.error()));

  emit_symbols_progress(sink, "installing", 100.0, streamed->bytes, streamed->content_length,
                        "Extracting debug symbols...");
  auto count = extract_symbols_archive(archive, root);
  if (!count)
    return std::unexpected(std::move(count.error()));
  base::log::info(kTarget, "Installed {} debug-symbol files into {}", *count, text(root));
  fs::remove(archive, ec);
  emit_symbols_progress(sink, "install_complete", 100.0, streamed->bytes, streamed->content_length,
                        "Debug symbols installed");
  return {};
}

std::expected<void, AppError> install_build_symbols(const api::ApiClient& api,
                                                    SideFxDownloadManager& manager,
                                                    std::string version, std::string build,
                                                    std::optional<std::string> organization,
                                                    SideFxProgressSink::Deliver deliver) {
  if (version.empty() || build.empty())
    return std::unexpected(
        error(ErrorCode::ValidationError, "version and build_number are required"));
  const std::string full = version + "." + build;
  const auto installs = discover_houdini_installations();
  const auto* install = find_installation_for_version(installs, full);
  if (install == nullptr)
    return std::unexpected(error(ErrorCode::HoudiniError,
                                 fmt::format("No installed Houdini {} found to add debug symbols "
                                             "to.",
                                             full)));
  const fs::path root(install->path);
  const std::string id = fmt::format("symbols-{}-{}", version, build);
  const CancelFlag cancel = manager.register_download(id);
  auto result = install_symbols(api, version, build, organization, root, *cancel,
                                SideFxProgressSink(id, std::move(deliver)));
  manager.unregister_download(id);
  return result;
}

} // namespace desktop::houdini
