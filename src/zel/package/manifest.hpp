// The manifest `zel.toml` as one document: its sections, and the reader of the top-level table
// that hands each section to its own reader.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "base/codec/descriptor.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"
#include "zel/package/dependencies.hpp"
#include "zel/package/operators.hpp"
#include "zel/package/package_info.hpp"
#include "zel/package/registries.hpp"
#include "zel/package/runtime.hpp"
#include "zel/package/scripts.hpp"
#include "zel/package/stage.hpp"

namespace zel::package {

struct PackageManifest {
  PackageInfo package;
  CompatConfig compat;
  StageConfig stage{};
  std::vector<RegistryConfig> registries{};
  Dependencies dependencies{};
  PythonDependencies python_dependencies{};
  RuntimeEnv runtime{};
  PackageScripts scripts{};
  std::vector<OperatorDecl> operators{};

  friend bool operator==(const PackageManifest&, const PackageManifest&) = default;
};

// Reads and writes the document; closed: a top-level key outside the nine is refused.
const base::codec::RecordDesc& describe(base::codec::Tag<PackageManifest>);

// Reads the root table (or, as records may be, an array of the sections in declared order).
std::expected<PackageManifest, base::toml::ReadError>
de_package_manifest(const base::toml::TomlValue& root);

// Parses the text and reads it; any failure is located in this text.
std::expected<PackageManifest, base::toml::ReadError> read_manifest_text(std::string_view text);

} // namespace zel::package
