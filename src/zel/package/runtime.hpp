// The `[runtime]` section of a manifest: the environment variables a package contributes when
// Houdini runs with it (or a project sets), each with a combine method and a value.
#pragma once

#include <expected>
#include <optional>

#include "base/codec/descriptor.hpp"
#include "base/codec/ordered_map.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"
#include "zel/package/env_value.hpp"

namespace base::codec {
class Source;
class Sink;
} // namespace base::codec

namespace zel::package {

// How a value combines with what the variable already holds.
enum class EnvMethod { Set, Prepend, Append };

struct ManifestEnvEntry {
  EnvMethod method = EnvMethod::Set;
  std::optional<EnvValue> value{};
  bool required = false; // every project using the package must supply the variable

  friend bool operator==(const ManifestEnvEntry&, const ManifestEnvEntry&) = default;
};

// By variable name.
using RuntimeEnv = base::codec::OrderedMap<ManifestEnvEntry>;

// A name ("set", "prepend", "append") or a one-key table naming it.
const base::codec::EnumDesc& describe(base::codec::Tag<EnvMethod>);
// Closed: keys other than the three are refused.
const base::codec::RecordDesc& describe(base::codec::Tag<ManifestEnvEntry>);

// The same reader over any value source, and its writer, for the manifest's descriptor.
bool read_runtime(base::codec::Source& source, RuntimeEnv& out);
void write_runtime(base::codec::Sink& sink, const RuntimeEnv& runtime);

} // namespace zel::package
