// The environment variables a package's `bf_setup` hook asks for.
#pragma once

#include <map>
#include <string>

#include "base/codec/descriptor.hpp"
#include "desktop/api/types/env_var_method.hpp"

namespace desktop {

struct HookEnvVar {
  std::string value;
  EnvVarMethod method = EnvVarMethod::Set;
};

struct BfSetupResult {
  std::map<std::string, HookEnvVar> env_vars;
};

const base::codec::RecordDesc& describe(base::codec::Tag<HookEnvVar>);
const base::codec::RecordDesc& describe(base::codec::Tag<BfSetupResult>);

} // namespace desktop
