// Which running processes use the files of a folder: those whose program lies inside it and
// those that map one of its files (a shared library, a plugin), so that a caller can refuse to
// replace or remove files a program is running from. Only processes this user may inspect are
// seen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct FolderUser {
  std::uint32_t pid = 0;
  // The file name of the process's program, else its short name; raw bytes.
  std::string program;
};

// In process id order; none when the folder does not exist.
std::vector<FolderUser> processes_using_folder(const std::filesystem::path& folder);

} // namespace platform
