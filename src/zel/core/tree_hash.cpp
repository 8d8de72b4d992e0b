#include "zel/core/tree_hash.hpp"

#include "base/crypto/sha256.hpp"
#include "base/crypto/sha256_file.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "platform/fs/file.hpp"

#include <algorithm>
#include <vector>

namespace zel::core {
namespace {

constexpr std::string_view kChecksumFileName = ".zel-checksum";
constexpr std::string_view kWalkOp = "walk directory for checksum";
// Big reads keep the syscall count per byte low; the one buffer is reused for every file.
constexpr std::size_t kReadBuffer = 256 * 1024;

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

} // namespace

std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root) {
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

  base::crypto::Sha256 hash;
  std::vector<std::uint8_t> buffer(kReadBuffer);
  for (const std::string& relative : files) {
    std::string name = slash_form(relative);
    hash.update(name);
    std::string full = relative.empty() ? root_text : root_text + "/" + relative;
    // Non-blocking so that a FIFO in the tree reads as empty instead of hanging.
    auto fd = platform::fs::open_read_nonblocking(full);
    if (!fd)
      return std::unexpected(io_op("open file for checksum", full, fd.error()));
    if (auto fed = base::crypto::sha256_update_from_file(hash, fd->get(), buffer); !fed)
      return std::unexpected(io_op("read file for checksum", full, fed.error()));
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
