// The `[[operators]]` section of a manifest: the Houdini node types a package ships and where
// their defining files lie. Read, held and written back; nothing here interprets it.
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

enum class OperatorKind { Hda, Dso };

// One path, or a path per platform identifier (keys kept as written, never checked).
struct OperatorSource {
  using Single = std::string;
  using PerPlatform = base::codec::OrderedMap<std::string>;

  std::variant<Single, PerPlatform> value;

  friend bool operator==(const OperatorSource&, const OperatorSource&) = default;
};

struct OperatorDecl {
  OperatorKind kind = OperatorKind::Hda;
  std::string type_name{};
  std::string category{};
  std::optional<std::string> label{};
  std::optional<std::string> tab_submenu{};
  std::optional<std::string> icon{};
  std::optional<OperatorSource> source{};

  friend bool operator==(const OperatorDecl&, const OperatorDecl&) = default;
};

const base::codec::EnumDesc& describe(base::codec::Tag<OperatorKind>);
// Closed: keys other than the seven are refused.
const base::codec::RecordDesc& describe(base::codec::Tag<OperatorDecl>);

bool read_operator_source(base::codec::Source& source, OperatorSource& out);

} // namespace zel::package
