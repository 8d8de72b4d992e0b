// Reading a whole text file, telling a file that is not there from one that cannot be read.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/fs/io_op.hpp"

namespace base::fs {

// Why a file gave no text: absent (the file or a folder on its way), or unreadable.
struct TextFileFault {
  bool not_found;
  IoError error; // the operating system's error, or the UTF-8 failure
};

// The whole file as UTF-8 text. Every reader of our TOML files goes through it so that they
// agree on what "absent" is.
std::expected<std::string, TextFileFault> read_text_file(const std::filesystem::path& path);

} // namespace base::fs
