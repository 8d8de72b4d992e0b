// Small records shaped like the system's own, to drive the generic readers in tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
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

const base::codec::RecordDesc& describe(base::codec::Tag<Blocker>);
const base::codec::EnumDesc& describe(base::codec::Tag<Method>);
const base::codec::RecordDesc& describe(base::codec::Tag<Nums>);
const base::codec::RecordDesc& describe(base::codec::Tag<SignIn>);
const base::codec::RecordDesc& describe(base::codec::Tag<WithDefaults>);

} // namespace codec_test
