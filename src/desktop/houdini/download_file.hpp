// The file a SideFX download is written to. Received pieces are gathered into blocks of
// 512 KiB; each block is written with one call and then, when the download is digested, handed
// as it is to the MD5 thread, so every byte is copied once on its way and the digest costs the
// receiving thread nothing. Closing the file, or dropping it on a failure path, writes out the
// block being filled, so a transfer cut short leaves every byte it received on disk.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/houdini/background_md5.hpp"
#include "platform/unique_fd.hpp"

namespace desktop::houdini {

class DownloadFile {
public:
  explicit DownloadFile(bool md5);
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  // Creates or truncates the file.
  std::expected<void, std::error_code> open(const std::filesystem::path& path);
  bool is_open() const { return fd_.valid(); }

  std::expected<void, std::error_code> write(std::span<const char> piece);
  // Writes out the block being filled.
  std::expected<void, std::error_code> flush();
  // Flushes, then closes; the file's first failure is the one returned.
  std::expected<void, std::error_code> close();
  // 32 lower-case hexadecimal digits of every byte written; once, after close().
  std::string md5();

  static constexpr std::size_t kBlock = 512 * 1024;

private:
  platform::UniqueFd fd_;
  std::optional<BackgroundMd5> md5_;
  BackgroundMd5::Block block_;
};

} // namespace desktop::houdini
