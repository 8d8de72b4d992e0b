// Zip archives for the SideFX tests: written from (name, content) pairs, a name ending in "/"
// being a folder entry, and a package archive as the packer makes one.
#pragma once

#include "base/archive/zip_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sidefx_test {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline void write_zip(const std::filesystem::path& path, const Entries& entries) {
  auto writer = base::archive::ZipWriter::create(path);
  ASSERT_TRUE(writer);
  for (const auto& [name, content] : entries) {
    if (name.ends_with('/')) {
      ASSERT_TRUE(writer->add_directory(name));
    } else {
      ASSERT_TRUE(writer->add_bytes(
          name, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())));
    }
  }
  ASSERT_TRUE(writer->finish());
}

// The Houdini package file the packer writes for `name` at `version`.
inline std::string package_file(const std::string& name, const std::string& version,
                                const std::string& enable = "houdini_version >= '21.0'") {
  std::string variable = "PKG_";
  for (char c : name)
    variable += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return R"({"name":")" + name + R"(","hpath":"$HOUDINI_PACKAGE_PATH/)" + name +
         R"(","load_package_once":true,"show":true,"env":[{")" + variable +
         R"(":"$HOUDINI_PACKAGE_PATH/)" + name + R"("}],"enable":")" + enable +
         R"(","hpackage":{"version":")" + version + R"("}})";
}

} // namespace sidefx_test
