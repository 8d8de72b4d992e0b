// Small records shaped like the system's own, to drive the generic readers in tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/descriptor.hpp"

namespace codec_test {

struct Blocker {
  std::string path;
  std::optional<std::string> slug;
  std::string reason;
};

enum class Method { Set, Prepend, Append };

struct Nums {
  std::optional<std::uint32_t> a;
  std::optional<std::uint64_t> b;
  std::optional<std::int32_t> c;
  std::optional<double> d;
  std::optional<bool> e;
  std::optional<std::vector<std::string>> f;
  std::optional<std::map<std::string, Method>> g;
  std::optional<std::uint8_t> h;
  std::optional<std::int64_t> i;
  std::optional<std::string> s;
  std::optional<nlohmann::json> v;
};

struct SignIn {
  std::string code;
  std::optional<std::string> message;
};

struct WithDefaults {
  std::string name;
  bool enabled = true;
  std::optional<std::optional<std::string>> note;
};

// Keys out of the ordinary: an alias, a member never read, and texts that name two fields
// ("name" is `title`'s alias, "label" is `name`'s alias and `label`'s key): the field declared
// first takes such a key.
struct Renamed {
  std::string name;
  std::optional<std::string> hidden;
  std::optional<std::string> title;
  std::optional<std::string> label;
};

// An internally tagged union ("type") and an untagged one, as the package files use them.
struct PathSource {
  std::string path;
};
struct InstalledSource {
  std::string name;
  std::string version;
};
using Src = std::variant<PathSource, InstalledSource>;

struct XShape {
  std::uint32_t x = 0;
};
using Un = std::variant<std::string, XShape>;

struct Holder {
  std::optional<Un> u;
  std::optional<Src> t;
  std::optional<Method> m;
};

const base::codec::RecordDesc& describe(base::codec::Tag<PathSource>);
const base::codec::RecordDesc& describe(base::codec::Tag<InstalledSource>);
const base::codec::UnionDesc& describe(base::codec::Tag<Src>);
const base::codec::RecordDesc& describe(base::codec::Tag<XShape>);
const base::codec::UnionDesc& describe(base::codec::Tag<Un>);
const base::codec::RecordDesc& describe(base::codec::Tag<Holder>);
const base::codec::RecordDesc& describe(base::codec::Tag<Blocker>);
const base::codec::EnumDesc& describe(base::codec::Tag<Method>);
const base::codec::RecordDesc& describe(base::codec::Tag<Nums>);
const base::codec::RecordDesc& describe(base::codec::Tag<SignIn>);
const base::codec::RecordDesc& describe(base::codec::Tag<WithDefaults>);
const base::codec::RecordDesc& describe(base::codec::Tag<Renamed>);

} // namespace codec_test
