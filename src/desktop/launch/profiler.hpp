// The profiler a launch can be wrapped with, as the bridge and the remote API give it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop::launch {

enum class ProfilerKind { Nsys, Vtune, Custom };

struct ProfilerSpec {
  ProfilerKind kind = ProfilerKind::Nsys;
  std::optional<std::string> program;
  std::vector<std::string> extra_args;
};

const base::codec::EnumDesc& describe(base::codec::Tag<ProfilerKind>);
const base::codec::RecordDesc& describe(base::codec::Tag<ProfilerSpec>);

} // namespace desktop::launch
