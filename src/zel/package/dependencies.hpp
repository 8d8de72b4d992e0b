// The `[dependencies]` and `[python_dependencies]` sections of a manifest: the packages and
// the Python distributions a package needs, in the forms they may be written in.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "base/codec/ordered_map.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::codec {
class Source;
class Sink;
} // namespace base::codec

namespace zel::package {

// The three shapes of a package dependency; a dependency package request is one of them.
struct RegistryDependency {
  std::string version; // a requirement, kept as written
  std::optional<std::string> registry{};
  bool optional = false;

  friend bool operator==(const RegistryDependency&, const RegistryDependency&) = default;
};
struct UrlDependency {
  std::string url;
  std::string version{};
  bool optional = false;

  friend bool operator==(const UrlDependency&, const UrlDependency&) = default;
};
struct PathDependency {
  std::string path; // kept as written
  bool optional = false;
  bool link = false;

  friend bool operator==(const PathDependency&, const PathDependency&) = default;
};

// One package dependency, as it is used.
struct DependencySpec {
  using Registry = RegistryDependency;
  using Url = UrlDependency;
  using Path = PathDependency;

  std::variant<Registry, Url, Path> value;

  friend bool operator==(const DependencySpec&, const DependencySpec&) = default;
};

// One package dependency, as it is written: a bare version string or one of three tables.
struct DependencySpecRepr {
  struct Version {
    std::string version;

    friend bool operator==(const Version&, const Version&) = default;
  };
  using Url = DependencySpec::Url;
  using Path = DependencySpec::Path;
  using Registry = DependencySpec::Registry;

  std::variant<Version, Url, Path, Registry> value;

  friend bool operator==(const DependencySpecRepr&, const DependencySpecRepr&) = default;
};

// The table form of a Python dependency: each key stays absent unless written.
struct DetailedPythonDependency {
  std::optional<std::string> version{};
  std::optional<std::vector<std::string>> extras{};
  std::optional<bool> optional{};

  friend bool operator==(const DetailedPythonDependency&,
                         const DetailedPythonDependency&) = default;
};

// One Python distribution: a version requirement, or the table form.
struct PythonDependencySpec {
  using Version = std::string;
  using Detailed = DetailedPythonDependency;

  std::variant<Version, Detailed> value;

  friend bool operator==(const PythonDependencySpec&, const PythonDependencySpec&) = default;
};

using Dependencies = base::codec::OrderedMap<DependencySpec>;
using PythonDependencies = base::codec::OrderedMap<PythonDependencySpec>;

// The table forms (open: keys they do not list are ignored).
const base::codec::RecordDesc& describe(base::codec::Tag<DependencySpec::Registry>);
const base::codec::RecordDesc& describe(base::codec::Tag<DependencySpec::Url>);
const base::codec::RecordDesc& describe(base::codec::Tag<DependencySpec::Path>);
const base::codec::RecordDesc& describe(base::codec::Tag<PythonDependencySpec::Detailed>);

DependencySpec dependency_spec_from_repr(DependencySpecRepr repr);
// The shortest written form: a plain registry dependency becomes its bare version.
DependencySpecRepr dependency_spec_to_repr(const DependencySpec& spec);

std::expected<Dependencies, base::toml::ReadError>
de_dependencies_table(const base::toml::TomlValue& value);

// The same readers over any value source, and their writers, for the manifest's descriptor.
bool read_dependencies(base::codec::Source& source, Dependencies& out);
void write_dependencies(base::codec::Sink& sink, const Dependencies& map);
bool read_python_dependencies(base::codec::Source& source, PythonDependencies& out);
void write_python_dependencies(base::codec::Sink& sink, const PythonDependencies& map);

} // namespace zel::package
