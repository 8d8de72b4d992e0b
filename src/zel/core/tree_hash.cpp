#include "zel/core/tree_hash.hpp"

#include "base/crypto/sha256.hpp"
#include "base/crypto/sha256_file.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "platform/fs/file.hpp"
#include "platform/usable_cores.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace zel::core {
namespace {

constexpr std::string_view kChecksumFileName = ".zel-checksum";
constexpr std::string_view kWalkOp = "walk directory for checksum";
// Reads of 64 KiB keep the syscall count per byte low and the bytes in the processor's cache
// until they are hashed; the one buffer is reused for every file. A package's files are mostly
// smaller, and a sync hashes many packages at once, each with a buffer of its own.
constexpr std::size_t kReadBuffer = 64 * 1024;
// Opening ahead: batches of a few dozen files, so that the two threads meet some hundred times
// for a package of 5,000 files and no more than a hundred descriptors are held at once.
constexpr std::size_t kBatchFiles = 32;
constexpr std::size_t kBatches = 3;
constexpr std::size_t kOpenAheadFrom = 8;

base::fs::IoOp io_op(std::string_view op, std::filesystem::path path, std::error_code error) {
  return {std::string(op), std::move(path), base::fs::IoError::from_code(error)};
}

// Collects the relative paths ('/'-joined bytes) of every kept entry below `dir`.
std::expected<void, base::fs::IoOp> walk(const std::string& root, const std::string& relative,
                                         std::vector<std::string>& out) {
  std::string dir_path = relative.empty() ? root : root + "/" + relative;
  auto entries = platform::fs::list_dir(dir_path);
  if (!entries)
    return std::unexpected(io_op(kWalkOp, std::move(entries.error().path), entries.error().code));
  std::vector<std::string> subdirs;
  for (platform::fs::DirEntry& entry : *entries) {
    using Kind = platform::fs::DirEntry::Kind;
    if (entry.kind == Kind::Link || (entry.kind == Kind::Other && entry.name == kChecksumFileName))
      continue;
    std::string child = relative.empty() ? std::move(entry.name) : relative + "/" + entry.name;
    if (entry.kind == Kind::Directory)
      subdirs.push_back(std::move(child));
    else
      out.push_back(std::move(child));
  }
  for (const std::string& sub : subdirs)
    if (auto walked = walk(root, sub, out); !walked)
      return walked;
  return {};
}

// Slash form: normal components only, each as UTF-8 with invalid bytes replaced.
std::string slash_form(std::string_view relative) {
  std::string out;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos)
      end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    if (!part.empty() && part != "." && part != "..") {
      if (!out.empty())
        out.push_back('/');
      out += base::text::to_utf8_lossy(part);
    }
    start = end + 1;
  }
  return out;
}

// Files opened ahead of the hashing thread, in path order from `first`. A file left without a
// descriptor (the process had none to spare) is opened by the hashing thread itself; `error`
// is the failure to open the file after the last, where the opener stopped.
struct Batch {
  std::size_t first = 0;
  std::vector<platform::UniqueFd> files;
  std::optional<base::fs::IoOp> error;
  bool last = false; // no batch follows
};

// Opening a file costs more than reading one of a package's usual size from the page cache, so
// a thread of its own opens the files ahead (and closes them after) while the calling thread
// reads and hashes them. The bytes are read on the thread that hashes them, from its own cache,
// and the two threads meet once a batch of files, not once a file. Even so a second thread
// costs the system some CPU (shared descriptors, wake-ups) and, on cores busy with other work,
// waits for its turn more than it saves: it is meant for a second core that is free. The
// opener goes in path order and stops at its first failure, the first in path order.
class OpenAhead {
public:
  explicit OpenAhead(const std::vector<std::string>& full_paths) : paths_(full_paths) {
    try {
      thread_ = std::thread([this] { open_all(); });
    } catch (const std::system_error&) {
      // No thread to be had: the caller opens every file itself.
    }
  }
  OpenAhead(const OpenAhead&) = delete;
  OpenAhead& operator=(const OpenAhead&) = delete;
  ~OpenAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    moved_.notify_all();
    if (thread_.joinable())
      thread_.join();
  }

  bool running() const { return thread_.joinable(); }

  // The next batch in order, once opened; handed back with `release`, its files left in it
  // for the opener to close.
  Batch& next_full() {
    Batch& batch = batches_[taken_ % kBatches];
    std::unique_lock lock(mutex_);
    moved_.wait(lock, [&] { return opened_ > taken_; });
    return batch;
  }

  void release() {
    {
      std::lock_guard lock(mutex_);
      ++taken_;
    }
    moved_.notify_all();
  }

private:
  void open_all() {
    for (std::size_t next = 0;;) {
      {
        std::unique_lock lock(mutex_);
        moved_.wait(lock, [&] { return stopping_ || opened_ < taken_ + kBatches; });
        if (stopping_)
          return;
      }
      Batch& batch = batches_[opened_ % kBatches]; // only this thread changes opened_
      batch.files.clear();                         // closes what the hashing thread read
      batch.first = next;
      batch.error.reset();
      for (; next < paths_.size() && batch.files.size() < kBatchFiles; ++next) {
        // Non-blocking so that a FIFO in the tree reads as empty instead of hanging.
        auto fd = platform::fs::open_read_nonblocking(paths_[next]);
        if (fd) {
          batch.files.push_back(std::move(*fd));
        } else if (fd.error() == std::errc::too_many_files_open ||
                   fd.error() == std::errc::too_many_files_open_in_system) {
          batch.files.emplace_back();
        } else {
          batch.error = io_op("open file for checksum", paths_[next], fd.error());
          break;
        }
      }
      batch.last = batch.error || next >= paths_.size();
      {
        std::lock_guard lock(mutex_);
        ++opened_;
      }
      moved_.notify_all();
      if (batch.last)
        return;
    }
  }

  const std::vector<std::string>& paths_;
  std::array<Batch, kBatches> batches_;
  std::mutex mutex_;
  std::condition_variable moved_;
  std::size_t opened_ = 0; // batches the opener has handed over
  std::size_t taken_ = 0;  // batches the hashing thread is done with
  bool stopping_ = false;
  std::thread thread_;
};

// Feeds one file's bytes to the digest, opening it unless it is open already (`given`).
std::expected<void, base::fs::IoOp> feed_file(base::crypto::Sha256& hash, const std::string& path,
                                              const platform::UniqueFd& given,
                                              std::vector<std::uint8_t>& buffer) {
  platform::UniqueFd opened;
  if (!given) {
    // Non-blocking so that a FIFO in the tree reads as empty instead of hanging.
    auto fd = platform::fs::open_read_nonblocking(path);
    if (!fd)
      return std::unexpected(io_op("open file for checksum", path, fd.error()));
    opened = std::move(*fd);
  }
  const int fd = given ? given.get() : opened.get();
  if (auto fed = base::crypto::sha256_update_from_file(hash, fd, buffer); !fed)
    return std::unexpected(io_op("read file for checksum", path, fed.error()));
  return {};
}

} // namespace

bool tree_hash_path_less(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = a[i] == '/' ? 0 : static_cast<unsigned char>(a[i]);
    unsigned char y = b[i] == '/' ? 0 : static_cast<unsigned char>(b[i]);
    if (x != y)
      return x < y;
  }
  return a.size() < b.size();
}

std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root) {
  return compute_tree_hash(root, platform::free_cores() >= 2);
}

std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root,
                                                             bool open_ahead) {
  const std::string root_text = root.native();
  // The root itself is followed when it is a link.
  auto root_is_dir = platform::fs::is_dir(root);
  if (!root_is_dir)
    return std::unexpected(io_op(kWalkOp, root, root_is_dir.error()));

  std::vector<std::string> files;
  if (!*root_is_dir) {
    if (root.filename().native() != kChecksumFileName)
      files.emplace_back();
  } else {
    if (auto walked = walk(root_text, {}, files); !walked)
      return std::unexpected(walked.error());
    std::sort(files.begin(), files.end(), tree_hash_path_less);
  }
  std::vector<std::string> full_paths;
  full_paths.reserve(files.size());
  for (const std::string& relative : files)
    full_paths.push_back(relative.empty() ? root_text : root_text + "/" + relative);

  base::crypto::Sha256 hash;
  std::vector<std::uint8_t> buffer(kReadBuffer);
  // A few files are read sooner than a thread is started.
  std::optional<OpenAhead> ahead;
  if (open_ahead && files.size() >= kOpenAheadFrom)
    ahead.emplace(full_paths);
  if (!ahead || !ahead->running()) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      hash.update(slash_form(files[i]));
      if (auto fed = feed_file(hash, full_paths[i], platform::UniqueFd(), buffer); !fed)
        return std::unexpected(std::move(fed.error()));
    }
    return base::crypto::to_hex(hash.finish());
  }

  for (;;) {
    Batch& batch = ahead->next_full();
    for (std::size_t j = 0; j < batch.files.size(); ++j) {
      const std::size_t i = batch.first + j;
      hash.update(slash_form(files[i]));
      if (auto fed = feed_file(hash, full_paths[i], batch.files[j], buffer); !fed)
        return std::unexpected(std::move(fed.error()));
    }
    if (batch.error)
      return std::unexpected(std::move(*batch.error));
    const bool last = batch.last;
    ahead->release();
    if (last)
      return base::crypto::to_hex(hash.finish());
  }
}

std::expected<std::string, ArchiveError> compute_tree_hash_for_fetch(std::filesystem::path root) {
  auto digest = compute_tree_hash(root);
  if (!digest)
    return std::unexpected(
        ArchiveError::io_error(base::fs::IoError::other(digest.error().message())));
  return std::move(*digest);
}

} // namespace zel::core
