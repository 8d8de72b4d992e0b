// Conditional values: a plain string, or branches each guarded by a condition on the Houdini
// version, the operating system, Houdini's Python version and the install source. The value
// of a `[runtime]` entry and the command of a script.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "zel/package/houdini_requirement.hpp"

namespace base::codec {
class Source;
class Sink;
} // namespace base::codec

namespace zel::package {

enum class OsKey { Linux, Macos, Windows };
enum class InstallSource { Dev, Registry };

// An absent field places no constraint; the empty condition always holds.
struct Condition {
  std::optional<HoudiniRange> houdini{};
  std::optional<OsKey> os{};
  std::optional<std::string> python{}; // kept as written, checked only when translated
  std::optional<InstallSource> install_source{};

  friend bool operator==(const Condition&, const Condition&) = default;
};

struct EnvValueBranch {
  Condition when{};
  std::string set; // the value this branch supplies, kept as written

  friend bool operator==(const EnvValueBranch&, const EnvValueBranch&) = default;
};

// The first branch, in list order, whose condition holds supplies the value.
struct EnvValue {
  using Plain = std::string;
  using Branches = std::vector<EnvValueBranch>;

  std::variant<Plain, Branches> value;

  friend bool operator==(const EnvValue&, const EnvValue&) = default;
};

// "linux", "macos", "windows" and "dev", "registry": names only, no one-key table form.
const base::codec::EnumDesc& describe(base::codec::Tag<OsKey>);
const base::codec::EnumDesc& describe(base::codec::Tag<InstallSource>);
// Closed: a key outside the four is refused.
const base::codec::RecordDesc& describe(base::codec::Tag<Condition>);
// Open: keys other than `when` and `set` are skipped.
const base::codec::RecordDesc& describe(base::codec::Tag<EnvValueBranch>);

// Reads the value from a copy of it; anything wrong anywhere inside gives the one message
// "data did not match any variant of untagged enum EnvValue", at the whole value.
bool read_env_value(base::codec::Source& source, EnvValue& out);
void write_env_value(base::codec::Sink& sink, const EnvValue& value);

std::string_view os_key_name(OsKey os);

} // namespace zel::package
