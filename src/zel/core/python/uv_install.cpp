#include "zel/core/python/uv_install.hpp"

#include "base/crypto/sha256.hpp"
#include "base/endpoints/endpoints.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "platform/fs/directory.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/file_lock.hpp"
#include "platform/fs/temp_file.hpp"
#include "platform/host.hpp"
#include "zel/core/package_http_client.hpp"
#include "zel/core/python/uv_archive.hpp"
#include "zel/core/python/uv_isolation.hpp"
#include "zel/core/store/storage.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTarget = "zel_core::python::uv";
// A release archive is some tens of megabytes; anything far larger is not one.
constexpr std::uint64_t kMaxArchiveBytes = 512ull * 1024 * 1024;
constexpr std::uint64_t kMaxChecksumFileBytes = 64 * 1024;

PythonError io_error(std::string op, const fs::path& path, std::error_code code) {
  return PythonError::from_io(
      base::fs::IoOp{std::move(op), path, base::fs::IoError::from_code(code)});
}

std::string executable_name() {
  return "uv" + std::string(platform::host().executable_suffix);
}

bool entry_exists(const fs::path& path) {
  std::error_code code;
  return fs::symlink_status(path, code).type() != fs::file_type::not_found && !code;
}

std::expected<void, PythonError> create_parent(const fs::path& path) {
  const fs::path parent = path.parent_path();
  if (parent.empty())
    return {};
  std::error_code code;
  fs::create_directories(parent, code);
  if (code)
    return std::unexpected(io_error("create directory", parent, code));
  return {};
}

std::expected<std::string, PythonError> fetch(const base::http::Client& client,
                                              const std::string& url) {
  base::http::Request request;
  request.url = url;
  auto response = client.send(request);
  if (!response)
    return std::unexpected(PythonError::UvDownload{url, response.error().message()});
  if (!response->success())
    return std::unexpected(
        PythonError::UvDownloadStatus{url, static_cast<std::uint16_t>(response->status)});
  return std::move(response->body);
}

// The first word of a ".sha256" file ("<hex> *<name>" or the digest alone), lower-cased.
std::optional<std::string> published_digest(std::string_view file) {
  file = base::text::trim_whitespace(file);
  const std::string_view word = file.substr(0, file.find_first_of(" \t\r\n"));
  if (word.size() != 64 || !std::all_of(word.begin(), word.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      }))
    return std::nullopt;
  std::string digest(word);
  std::transform(digest.begin(), digest.end(), digest.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return digest;
}

std::expected<void, PythonError> check_published_digest(const base::http::Client& client,
                                                        const std::string& url,
                                                        std::string_view body) {
  const std::string checksum_url = url + ".sha256";
  auto file = fetch(client, checksum_url);
  if (!file)
    return std::unexpected(std::move(file.error()));
  auto expected = published_digest(*file);
  if (!expected)
    return std::unexpected(
        PythonError::UvDownload{checksum_url, "no SHA-256 digest in the checksum file"});
  std::string actual = base::crypto::to_hex(base::crypto::sha256(body));
  if (actual != *expected)
    return std::unexpected(PythonError::UvChecksum{url, *expected, std::move(actual)});
  return {};
}

// A temporary beside the destination that is removed unless it was renamed into place.
class StagedFile {
public:
  explicit StagedFile(fs::path path) : path_(std::move(path)) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() {
    if (!path_.empty())
      (void)platform::fs::remove_file(path_);
  }
  const fs::path& path() const { return path_; }
  void committed() { path_.clear(); }

private:
  fs::path path_;
};

std::expected<void, PythonError> write_staged(const StagedFile& staged,
                                              const std::vector<std::uint8_t>& bytes,
                                              const fs::path& destination) {
  auto fd = platform::fs::open_write_no_follow(staged.path());
  if (!fd)
    return std::unexpected(io_error("write", destination, fd.error()));
  if (auto written = platform::fs::write_all(fd->get(), bytes.data(), bytes.size()); !written)
    return std::unexpected(io_error("write", destination, written.error()));
  if (auto closed = platform::fs::close(std::move(*fd)); !closed)
    return std::unexpected(io_error("write", destination, closed.error()));
  return {};
}

} // namespace

std::string uv_download_url() {
  return base::endpoints::uv_release_origin() + "/astral-sh/uv/releases/download/" +
         std::string(kUvVersion) + "/" + std::string(platform::host().uv_archive_name);
}

std::expected<void, PythonError> download_uv(const fs::path& destination) {
  const std::string url = uv_download_url();
  base::log::info(kTarget, "Downloading UV from {}", url);
  if (auto made = create_parent(destination); !made)
    return made;

  auto options = package_http_client(std::chrono::seconds(300));
  options.max_body_bytes = kMaxArchiveBytes;
  const base::http::Client client(options);
  auto body = fetch(client, url);
  if (!body)
    return std::unexpected(std::move(body.error()));
  base::log::info(kTarget, "Downloaded {} bytes", body->size());
  auto checksum_options = options;
  checksum_options.max_body_bytes = kMaxChecksumFileBytes;
  if (auto checked = check_published_digest(base::http::Client(checksum_options), url, *body);
      !checked)
    return checked;

  const bool is_zip = url.ends_with(".zip");
  if (!is_zip && !url.ends_with(".tar.gz"))
    return std::unexpected(PythonError::UnknownArchiveFormat{url});
  auto staged_file = platform::fs::create_temp_file(destination.parent_path() / (".uv-download-"));
  if (!staged_file)
    return std::unexpected(io_error("write", destination, staged_file.error()));
  StagedFile staged(staged_file->path);
  staged_file->fd.reset();
  std::vector<std::uint8_t> archive(body->begin(), body->end());
  body->clear();
  if (is_zip) {
    auto bytes = read_uv_binary_from_zip(std::move(archive), destination, executable_name());
    if (!bytes)
      return std::unexpected(std::move(bytes.error()));
    if (auto written = write_staged(staged, *bytes, destination); !written)
      return written;
  } else if (auto unpacked =
                 unpack_uv_binary_from_tar(std::move(archive), staged.path(), executable_name());
             !unpacked) {
    return unpacked;
  }

  std::error_code code;
  fs::permissions(staged.path(), fs::perms(0755), fs::perm_options::replace, code);
  if (code)
    return std::unexpected(io_error("write", destination, code));
  if (auto renamed = platform::fs::rename_over(staged.path(), destination); !renamed)
    return std::unexpected(io_error("write", destination, renamed.error()));
  staged.committed();
  if (is_zip)
    base::log::info(kTarget, "Extracted UV to {}", destination.string());

  if (!entry_exists(destination))
    return std::unexpected(PythonError::UvBinaryMissing{destination});
  base::log::info(kTarget, "UV binary installed at {}", destination.string());
  return {};
}

std::expected<fs::path, PythonError> ensure_uv_executable() {
  auto home = zel_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  const fs::path tools = *home / "tools";
  const fs::path executable = tools / executable_name();

  if (entry_exists(executable)) {
    base::log::debug(kTarget, "UV binary already exists at {}", executable.string());
  } else {
    if (auto made = create_parent(executable); !made)
      return std::unexpected(std::move(made.error()));
    // Whoever holds the lock installs; the others find the executable when it is their turn.
    const fs::path lock_path = tools / ".uv-install.lock";
    auto lock = platform::fs::FileLock::acquire(lock_path);
    if (!lock)
      return std::unexpected(io_error("lock", lock_path, lock.error()));
    if (entry_exists(executable)) {
      base::log::debug(kTarget, "UV binary already exists at {}", executable.string());
    } else {
      base::log::info(kTarget, "Downloading UV {} for the first time...", kUvVersion);
      if (auto downloaded = download_uv(executable); !downloaded)
        return std::unexpected(std::move(downloaded.error()));
    }
  }
  if (auto configured = configure_uv_isolation(*home); !configured)
    return std::unexpected(std::move(configured.error()));
  return executable;
}

std::expected<void, PythonError> ensure_uv_available() {
  auto executable = ensure_uv_executable();
  if (!executable)
    return std::unexpected(std::move(executable.error()));
  return {};
}

} // namespace zel::core
