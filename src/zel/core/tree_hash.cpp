#include "zel/core/tree_hash.hpp"

#include "base/crypto/sha256.hpp"
#include "base/crypto/sha256_file.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "platform/fs/file.hpp"

#include <algorithm>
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
// Big reads keep the syscall count per byte low; the one buffer is reused for every file.
constexpr std::size_t kReadBuffer = 256 * 1024;
// Read ahead: how much of each file a reader thread reads, how many files it may run ahead of
// the digest, and how many readers there are at most. A package's files are mostly smaller
// than a head; the window is some 8 MB.
constexpr std::size_t kHeadBytes = 256 * 1024;
constexpr std::size_t kWindow = 32;
constexpr unsigned kMaxReaders = 3;
constexpr std::size_t kReadAheadFrom = 8;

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

// Component-wise byte order: the separator sorts below every byte a name can hold, so
// "a/b" comes before "a-b" and a path before the paths below it.
bool path_less(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = a[i] == '/' ? 0 : static_cast<unsigned char>(a[i]);
    unsigned char y = b[i] == '/' ? 0 : static_cast<unsigned char>(b[i]);
    if (x != y)
      return x < y;
  }
  return a.size() < b.size();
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

// What a reader thread leaves for the hashing thread in one slot: the head of one file, and
// the file itself, still open, when it goes on past the head.
struct Slot {
  std::unique_ptr<std::uint8_t[]> head = std::make_unique_for_overwrite<std::uint8_t[]>(kHeadBytes);
  std::size_t head_size = 0;
  platform::UniqueFd rest;
  std::optional<base::fs::IoOp> error;
  bool ready = false;
};

// Reads the head of the file into `slot`, keeping the file open when the head is full, since
// more may follow.
void read_head(const std::string& full, Slot& slot) {
  slot.head_size = 0;
  slot.rest.reset();
  slot.error.reset();
  auto fd = platform::fs::open_read_nonblocking(full);
  if (!fd) {
    slot.error = io_op("open file for checksum", full, fd.error());
    return;
  }
  while (slot.head_size < kHeadBytes) {
    auto n = platform::fs::read_some(fd->get(), slot.head.get() + slot.head_size,
                                     kHeadBytes - slot.head_size);
    if (!n) {
      slot.error = io_op("read file for checksum", full, n.error());
      return;
    }
    if (*n == 0)
      return;
    slot.head_size += *n;
  }
  slot.rest = std::move(*fd);
}

// Files are read ahead on reader threads, a window of slots ahead of the one thread that
// feeds the digest in order: the digest is one stream, but opening and copying files out of
// the page cache (or waiting on the disk) need not hold it up. Memory stays bounded by the
// window, whatever the files' sizes: a file longer than a head is finished by the hashing
// thread itself. The first failure in path order is the one reported, as when read in turn.
class ReadAhead {
public:
  ReadAhead(const std::vector<std::string>& full_paths, unsigned readers)
      : paths_(full_paths), slots_(std::min<std::size_t>(kWindow, full_paths.size())) {
    for (unsigned i = 0; i < readers; ++i) {
      try {
        threads_.emplace_back([this] { read_loop(); });
      } catch (const std::system_error&) {
        // No more threads to be had: those already running do the work.
        break;
      }
    }
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    window_moved_.notify_all();
    for (std::thread& thread : threads_)
      thread.join();
  }

  bool running() const { return !threads_.empty(); }

  // The slot of file `index`, once read; the caller hands it back with `release` before it
  // asks for the next file.
  Slot& wait(std::size_t index) {
    Slot& slot = slots_[index % slots_.size()];
    std::unique_lock lock(mutex_);
    slot_ready_.wait(lock, [&] { return slot.ready; });
    return slot;
  }

  void release(std::size_t index) {
    {
      std::lock_guard lock(mutex_);
      Slot& slot = slots_[index % slots_.size()];
      slot.ready = false;
      slot.rest.reset();
      consumed_ = index + 1;
    }
    window_moved_.notify_all();
  }

private:
  void read_loop() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        window_moved_.wait(lock, [&] {
          return stopping_ || next_ >= paths_.size() || next_ < consumed_ + slots_.size();
        });
        if (stopping_ || next_ >= paths_.size())
          return;
        index = next_++;
      }
      Slot& slot = slots_[index % slots_.size()];
      read_head(paths_[index], slot);
      {
        std::lock_guard lock(mutex_);
        slot.ready = true;
      }
      slot_ready_.notify_one();
    }
  }

  const std::vector<std::string>& paths_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable window_moved_;
  std::condition_variable slot_ready_;
  std::size_t next_ = 0;     // the next file a reader takes
  std::size_t consumed_ = 0; // the files the hashing thread is done with
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

unsigned default_readers() {
  return std::clamp(std::thread::hardware_concurrency(), 1U, kMaxReaders);
}

} // namespace

std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root) {
  return compute_tree_hash(root, default_readers());
}

std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root,
                                                             unsigned readers) {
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
    std::sort(files.begin(), files.end(), path_less);
  }
  std::vector<std::string> full_paths;
  full_paths.reserve(files.size());
  for (const std::string& relative : files)
    full_paths.push_back(relative.empty() ? root_text : root_text + "/" + relative);

  base::crypto::Sha256 hash;
  std::vector<std::uint8_t> buffer(kReadBuffer);
  // A few files are read sooner than threads are started.
  std::optional<ReadAhead> ahead;
  if (readers > 0 && files.size() >= kReadAheadFrom)
    ahead.emplace(full_paths, readers);
  if (!ahead || !ahead->running()) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      hash.update(slash_form(files[i]));
      // Non-blocking so that a FIFO in the tree reads as empty instead of hanging.
      auto fd = platform::fs::open_read_nonblocking(full_paths[i]);
      if (!fd)
        return std::unexpected(io_op("open file for checksum", full_paths[i], fd.error()));
      if (auto fed = base::crypto::sha256_update_from_file(hash, fd->get(), buffer); !fed)
        return std::unexpected(io_op("read file for checksum", full_paths[i], fed.error()));
    }
    return base::crypto::to_hex(hash.finish());
  }

  for (std::size_t i = 0; i < files.size(); ++i) {
    hash.update(slash_form(files[i]));
    Slot& slot = ahead->wait(i);
    if (slot.error)
      return std::unexpected(std::move(*slot.error));
    hash.update(slot.head.get(), slot.head_size);
    if (slot.rest)
      if (auto fed = base::crypto::sha256_update_from_file(hash, slot.rest.get(), buffer); !fed)
        return std::unexpected(io_op("read file for checksum", full_paths[i], fed.error()));
    ahead->release(i);
  }
  return base::crypto::to_hex(hash.finish());
}

std::expected<std::string, ArchiveError> compute_tree_hash_for_fetch(std::filesystem::path root) {
  auto digest = compute_tree_hash(root);
  if (!digest)
    return std::unexpected(
        ArchiveError::io_error(base::fs::IoError::other(digest.error().message())));
  return std::move(*digest);
}

} // namespace zel::core
