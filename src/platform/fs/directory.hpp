// Folders: one level made with a check on what is already there, renames, private temporary
// folders, listings that tell folders and links apart without following links, and whether
// a path (followed) is a folder or can be written.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace platform::fs {

// Makes one folder level. A folder already there is fine; a link there is refused (ELOOP),
// never followed, and anything else there is refused (ENOTDIR).
std::expected<void, std::error_code> make_dir_checked(const std::filesystem::path& path);

// Makes one folder level that only its owner may use (0700). Whatever is already there,
// a link to a folder included, is left as it is.
std::expected<void, std::error_code> make_private_dir(const std::filesystem::path& path);

// Replaces what is at `to`, without following it.
std::expected<void, std::error_code> rename_over(const std::filesystem::path& from,
                                                 const std::filesystem::path& to);

// A new folder, only the owner's, named `prefix` followed by six random characters.
std::expected<std::filesystem::path, std::error_code>
make_temp_dir(const std::filesystem::path& prefix);

// Whether `path`, a link followed, is a folder.
std::expected<bool, std::error_code> is_dir(const std::filesystem::path& path);

// Whether this process may create and remove entries in the folder `path`.
bool is_writable_dir(const std::filesystem::path& path);

struct DirEntry {
  enum class Kind { Directory, Link, Other };
  std::string name;
  Kind kind;
};

// What failed while listing, and where: the folder, or an entry whose kind had to be looked
// up.
struct ListError {
  std::filesystem::path path;
  std::error_code code;
};

// The entries of `dir` but "." and "..", in the system's order; links are not followed.
std::expected<std::vector<DirEntry>, ListError> list_dir(const std::filesystem::path& dir);

} // namespace platform::fs
