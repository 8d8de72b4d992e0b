// Package folders for store and project tests: a folder holding a `zel.toml` for a package
// path and version (with optional further manifest text) and any files below it.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fakes {

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string manifest_text(const std::string& package_path, const std::string& version,
                                 const std::string& extra = "") {
  return "[package]\npath = '" + package_path + "'\nname = 'n'\nversion = '" + version + "'\n" +
         extra;
}

// `files` maps '/'-separated relative paths to their content.
inline std::filesystem::path write_package(const std::filesystem::path& folder,
                                           const std::string& package_path,
                                           const std::string& version,
                                           const std::map<std::string, std::string>& files = {},
                                           const std::string& extra_manifest = "") {
  write_text(folder / "zel.toml", manifest_text(package_path, version, extra_manifest));
  for (const auto& [relative, content] : files)
    write_text(folder / relative, content);
  return folder;
}

} // namespace fakes
