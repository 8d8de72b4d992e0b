// The file a SideFX download is written to. Received pieces are copied into blocks of 512 KiB
// and written to the file in calls of 16 KiB as they fill, while the bytes are still in the
// processor's cache; each full block is then handed as it is to the MD5 thread, so every byte
// is copied once on its way and the digest costs the receiving thread nothing. Closing the
// file, or dropping it on a failure path, writes out what it holds, so a transfer cut short
// leaves every byte it received on disk.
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
  // Writes out what the file holds and hands its block to the digest.
  std::expected<void, std::error_code> flush();
  // Flushes, then closes; the file's first failure is the one returned.
  std::expected<void, std::error_code> close();
  // 32 lower-case hexadecimal digits of every byte written; once, after close().
  std::string md5();

  // What the MD5 thread is handed at once: few hand-overs, few blocks in flight.
  static constexpr std::size_t kBlock = 512 * 1024;
  // The size of each write call, measured: a 2 GiB download on loopback beside the slower of
  // `curl -o` and `md5sum` of the same file (houdini_bench). Writing the same bytes in calls of
  // 512 KiB took 2.95 times that floor at load 15-26, its write calls 12 s in the kernel's
  // page-cache copy; in calls of 16 KiB it took 0.41 of that time under load (1.04 of the
  // floor) and 0.85 on a quiet machine, with the same digest, and 1.19 of the floor at load 26
  // in today's paired runs. A write copies its bytes into the page cache: in calls this small
  // they are copied while the copy into the block has just left them in the processor's
  // first-level cache, where a block-sized call reads them back from memory (under load, from
  // a cache other programs have emptied).
  static constexpr std::size_t kWriteBytes = 16 * 1024;
  static_assert(kBlock % kWriteBytes == 0);

private:
  // Writes the bytes of the block not yet in the file.
  std::expected<void, std::error_code> write_out();

  platform::UniqueFd fd_;
  std::optional<BackgroundMd5> md5_;
  BackgroundMd5::Block block_;
  // How much of the block is in the file.
  std::size_t written_ = 0;
};

} // namespace desktop::houdini
