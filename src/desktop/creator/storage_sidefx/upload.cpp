#include "desktop/creator/storage_sidefx/upload.hpp"

#include <chrono>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/codec/codec.hpp"
#include "base/crypto/sha256.hpp"
#include "base/endpoints/endpoints.hpp"
#include "base/http/url_encode.hpp"
#include "base/log/log.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/creator/storage_sidefx/package_json.hpp"
#include "desktop/creator/storage_sidefx/repack.hpp"
#include "desktop/creator/storage_sidefx/rpc.hpp"
#include "desktop/creator/storage_sidefx/signing_key.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/mapped_file.hpp"
#include "platform/fs/temp_file.hpp"
#include "platform/os_error.hpp"

namespace desktop::creator::storage_sidefx {

const base::codec::RecordDesc& describe(base::codec::Tag<SidefxTokenResponse>) {
  using R = SidefxTokenResponse;
  static const base::codec::RecordDesc desc = base::codec::record<R>(
      "SidefxTokenResponse", {base::codec::field<&R::access_token>("access_token")},
      "brackenfold_desktop_lib::commands::storage_sidefx");
  return desc;
}

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::storage_sidefx";

AppError filesystem_error(std::string_view what, const std::error_code& error) {
  return AppError{ErrorCode::FilesystemError,
                  fmt::format("{}: {}", what, platform::os_error_text(error)), std::nullopt};
}

// The rebuilt archive's file, removed when the upload ends however it ends.
struct RebuiltArchive {
  fs::path path;
  ~RebuiltArchive() {
    std::error_code ignored;
    if (!path.empty())
      fs::remove(path, ignored);
  }
};

// When the archive was last written, the time every rebuilt entry carries: the same archive
// rebuilds to the same bytes, so that an upload broken off can be resumed by a later one.
std::chrono::sys_seconds archive_time(const fs::path& archive) {
  std::error_code ec;
  const auto written = fs::last_write_time(archive, ec);
  if (ec)
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(written));
}

struct Digests {
  std::string md5;
  std::string sha256;
};

// The MD5 of the first `length` bytes (all of them when none is given) and the SHA-256 of all.
std::expected<Digests, std::error_code> digest_file(const fs::path& path,
                                                    std::optional<std::uint64_t> md5_length = {}) {
  auto fd = platform::fs::open_read(path);
  if (!fd)
    return std::unexpected(fd.error());
  base::crypto::Md5 md5;
  base::crypto::Sha256 sha256;
  std::vector<char> buffer(256 * 1024);
  std::uint64_t read = 0;
  while (true) {
    auto n = platform::fs::read_some(fd->get(), buffer.data(), buffer.size());
    if (!n)
      return std::unexpected(n.error());
    if (*n == 0)
      break;
    const std::uint64_t md5_part =
        md5_length ? std::min<std::uint64_t>(*n, *md5_length - std::min(read, *md5_length)) : *n;
    md5.update(buffer.data(), static_cast<std::size_t>(md5_part));
    sha256.update(buffer.data(), *n);
    read += *n;
  }
  return Digests{base::crypto::to_hex(md5.finish()), base::crypto::to_hex(sha256.finish())};
}

// Where an earlier upload of these bytes broke off: the server's partial size when its MD5 of
// that part matches ours, else 0.
std::uint64_t resume_offset(const json& start, const fs::path& archive, std::uint64_t total) {
  const auto size = start.find("partial_upload_size");
  if (size == start.end() || !size->is_number_integer())
    return 0;
  if (!size->is_number_unsigned() && size->get<std::int64_t>() < 0)
    return 0;
  const std::uint64_t partial = size->get<std::uint64_t>();
  if (partial == 0 || partial > total)
    return 0;
  const auto checksum = start.find("partial_upload_md5_checksum");
  const std::string theirs =
      checksum != start.end() && checksum->is_string() ? checksum->get<std::string>() : "";
  auto ours = digest_file(archive, partial);
  return ours && ours->md5 == theirs ? partial : 0;
}

std::expected<std::string, std::error_code> read_chunk(int fd, std::uint64_t offset,
                                                       std::size_t length) {
  std::string chunk(length, '\0');
  auto n = platform::fs::read_at(fd, chunk.data(), length, offset);
  if (!n)
    return std::unexpected(n.error());
  chunk.resize(*n);
  return chunk;
}

json client_version() {
  return json{{"client_version", kSidefxClientVersion}};
}

} // namespace

std::string package_slug(std::string_view package_name) {
  const std::size_t slash = package_name.rfind('/');
  return std::string(slash == std::string_view::npos ? package_name
                                                     : package_name.substr(slash + 1));
}

std::expected<UploadResult, AppError> upload_to_sidefx_storage(const api::ApiClient& api,
                                                               const UploadProgress& progress,
                                                               const std::string& storage_id,
                                                               const std::string& archive_path,
                                                               const std::string& package_name) {
  base::log::info(kTarget, "Starting SideFX hpackage upload: storage_id={}, package={}", storage_id,
                  package_name);
  const std::string slug = package_slug(package_name);

  auto archive = read_archive_package_json(archive_path, slug);
  if (!archive)
    return std::unexpected(std::move(archive.error()));
  json& package_json = archive->package_json;
  if (auto normalized = normalize_package_json(package_json, slug); !normalized)
    return std::unexpected(std::move(normalized.error()));
  if (auto valid = validate_package_json(package_json, slug); !valid)
    return std::unexpected(std::move(valid.error()));

  // The rebuilt archive goes to a file of its own: neither archive is held in memory.
  auto temp = platform::fs::create_temp_file(platform::fs::temp_dir() / "bf-sidefx-");
  if (!temp)
    return std::unexpected(filesystem_error("Failed to create repacked archive", temp.error()));
  RebuiltArchive rebuilt{temp->path};
  temp->fd.reset();
  if (auto repacked = repack_for_sidefx(archive_path, slug, base::codec::write_pretty(package_json),
                                        rebuilt.path, archive_time(archive_path));
      !repacked)
    return std::unexpected(std::move(repacked.error()));

  auto digests = digest_file(rebuilt.path);
  if (!digests)
    return std::unexpected(filesystem_error("Failed to read repacked archive", digests.error()));
  std::optional<std::string> signature, key_id;
  if (auto key = load_sidefx_signing_key()) {
    auto mapped = platform::fs::MappedFile::open(rebuilt.path);
    if (!mapped)
      return std::unexpected(filesystem_error("Failed to read repacked archive", mapped.error()));
    auto signed_archive = ::zel::core::sign_base64(mapped->bytes(), *key);
    signature = std::move(signed_archive.signature);
    key_id = std::move(signed_archive.key_id);
  }
  auto file = platform::fs::open_read(rebuilt.path);
  if (!file)
    return std::unexpected(filesystem_error("Failed to read repacked archive", file.error()));
  auto total = platform::fs::file_size(file->get());
  if (!total)
    return std::unexpected(filesystem_error("Failed to read repacked archive", total.error()));

  const std::string token_path =
      fmt::format("/v1/storage/{}/sidefx-token", base::http::percent_encode_component(storage_id));
  auto answer = api::send_authed_text(api, api::Method::Post, token_path, "{}");
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  auto token = api::read_json_response<SidefxTokenResponse>(*answer, api::Method::Post, token_path);
  if (!token)
    return std::unexpected(std::move(token.error()));
  const std::string& access_token = token->access_token;

  // Validation has made sure that `enable` declares a minimum.
  const auto enable = package_json.find("enable");
  const std::string min_version =
      enable_min_houdini_version(enable == package_json.end() ? nullptr : &*enable).value_or("");
  if (auto reserved =
          sidefx_rpc_call(std::nullopt, api.http(), access_token, "hpack.reserve_package_name",
                          {slug, min_version, false}, client_version());
      !reserved)
    base::log::warn(kTarget,
                    "SideFX reserve_package_name returned an error (will be retried via "
                    "start_upload): {}",
                    reserved.error().message);

  auto start = sidefx_rpc_call(std::nullopt, api.http(), access_token, "hpack.start_upload",
                               {package_json, archive->readme, *total, digests->md5},
                               json{{"requires_grant", false},
                                    {"auto_publish", true},
                                    {"client_version", kSidefxClientVersion}});
  if (!start)
    return std::unexpected(std::move(start.error()));
  const auto upload_token = start->is_object() ? start->find("token") : start->end();
  if (!start->is_object() || upload_token == start->end() || !upload_token->is_string())
    return std::unexpected(
        AppError{ErrorCode::InternalError, "SideFX start_upload returned no token", std::nullopt});

  std::uint64_t offset = resume_offset(*start, rebuilt.path, *total);
  std::uint64_t last_emitted = offset;
  if (offset != 0) {
    base::log::info(kTarget, "Resuming SideFX upload from byte {}", offset);
    if (progress)
      progress(offset, *total);
  }
  while (offset < *total) {
    const std::uint64_t end = std::min<std::uint64_t>(*total, offset + kSidefxUploadChunkSize);
    auto chunk = read_chunk(file->get(), offset, static_cast<std::size_t>(end - offset));
    if (!chunk)
      return std::unexpected(filesystem_error("Failed to read repacked archive", chunk.error()));
    auto sent = sidefx_rpc_call(std::move(*chunk), api.http(), access_token, "hpack.upload_chunk",
                                {*upload_token, offset}, client_version());
    if (!sent)
      return std::unexpected(std::move(sent.error()));
    offset = end;
    if (end - last_emitted >= kUploadProgressEmitEvery || end == *total) {
      last_emitted = end;
      if (progress)
        progress(end, *total);
    }
  }

  const auto version_at = package_json.find("hpackage");
  const std::string version = version_at != package_json.end() && version_at->is_object() &&
                                      version_at->contains("version") &&
                                      (*version_at)["version"].is_string()
                                  ? (*version_at)["version"].get<std::string>()
                                  : "";
  const std::string url = fmt::format("{}/hpackage/download/{}/{}.zip",
                                      base::endpoints::sidefx_base_url(), slug, version);
  base::log::info(kTarget, "SideFX upload complete: {} v{} → {}", slug, version, url);
  return UploadResult{url,
                      "sidefx",
                      fmt::format("{}/{}.zip", slug, version),
                      std::move(digests->sha256),
                      std::move(signature),
                      std::move(key_id)};
}

} // namespace desktop::creator::storage_sidefx
