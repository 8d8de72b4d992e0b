// Installing a verified update on Linux: the .tar.gz of the program's whole install folder is
// unpacked into a new folder beside it, checked to hold the program, and swapped with the
// install folder in one rename; the old version is then removed. An archive whose entries all
// sit in one top folder is unpacked from inside that folder.
#pragma once

#include "base/error/error_family.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace webview {

struct FolderNotWritable {
  std::filesystem::path folder;
  std::error_code code;
  std::string message() const;
};
struct UnsafeArchive {
  std::string detail;
  std::string message() const;
};
struct ProgramMissing {
  std::string name;
  std::string message() const;
};
struct InstallIo {
  std::string action;
  std::filesystem::path path;
  std::error_code code;
  std::string message() const;
};

using InstallError = base::ErrorFamily<FolderNotWritable, UnsafeArchive, ProgramMissing, InstallIo>;

std::expected<void, InstallError> install_update_archive(const std::filesystem::path& archive,
                                                         const std::filesystem::path& install_dir,
                                                         const std::string& executable_name);

} // namespace webview
