// Writes folders and regular files below one destination folder without ever following a
// symbolic link: every folder on the way is checked (once) to be a real folder, and files
// are opened with no-follow.
#pragma once

#include "base/fs/io_op.hpp"

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zel::core {

class TreeWriter {
public:
  explicit TreeWriter(std::filesystem::path destination);

  // The folder with all its missing parents.
  std::expected<void, base::fs::IoError> create_folder(std::span<const std::string_view> parts);
  // Creates the parents, then creates or truncates the file; returns its descriptor, which
  // the caller closes.
  std::expected<int, base::fs::IoError> create_file(std::span<const std::string_view> parts);

  // Moves a finished file (on the same file system) to its place, replacing what is there
  // without following it.
  std::expected<void, base::fs::IoError> place_file(std::span<const std::string_view> parts,
                                                    const std::string& finished);

private:
  std::expected<void, base::fs::IoError> ensure_folder(const std::string& relative);

  std::string destination_;
  // Folders (relative, '/'-joined) known to be real folders.
  std::unordered_set<std::string> folders_;
};

// Writes all of `data`, retrying interrupted writes; a write that takes nothing is an error.
std::expected<void, base::fs::IoError> write_all(int fd, std::span<const std::uint8_t> data);

} // namespace zel::core
