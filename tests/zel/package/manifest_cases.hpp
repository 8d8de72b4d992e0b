// Shared by the manifest reader tests: a manifest text with a valid `[package]`, and a table
// case naming an expected error's message, the text it points at and its key path.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zel/package/manifest.hpp"

namespace zel::package::manifest_test {

inline constexpr std::string_view kPackage =
    "[package]\npath = 'acme/rig'\nname = 'Rig'\nversion = '1.0'\n";

inline std::string with_package(std::string_view rest) {
  return std::string(kPackage) + std::string(rest);
}

// Top-level keys must come before the first table header.
inline std::string before_package(std::string_view top) {
  return std::string(top) + std::string(kPackage);
}

struct Case {
  std::string name;
  std::string text;
  std::string message;
  std::string located; // the text the error points at
  std::vector<std::string> key_path;
};

inline void expect_error(const Case& c) {
  SCOPED_TRACE(c.name);
  auto manifest = read_manifest_text(c.text);
  ASSERT_FALSE(manifest) << "read without error";
  const base::toml::ReadError& error = manifest.error();
  EXPECT_EQ(error.message, c.message);
  ASSERT_TRUE(error.location);
  EXPECT_EQ(c.text.substr(error.location->begin, error.location->end - error.location->begin),
            c.located);
  EXPECT_EQ(error.key_path, c.key_path);
}

// Reads a manifest that must load.
inline std::optional<PackageManifest> read_ok(std::string_view text) {
  auto manifest = read_manifest_text(text);
  EXPECT_TRUE(manifest) << manifest.error().message;
  if (!manifest)
    return std::nullopt;
  return std::move(*manifest);
}

} // namespace zel::package::manifest_test
