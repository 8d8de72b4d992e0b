// The environment variables a package's `bf_setup` hook asks for.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "base/codec/descriptor.hpp"
#include "desktop/records/env_var_method.hpp"

namespace desktop::packages {

struct HookEnvVar {
  std::string value;
  EnvVarMethod method = EnvVarMethod::Set;
};

// A hook's value with its method: `method` is checked by the hook runner (set, prepend or
// append), absent or null meaning set.
struct WireEnvExplicit {
  std::string value;
  std::optional<std::string> method;
};

// One variable's value as a hook prints it: a plain string (method set) or an object. Read as
// an untagged union: one message covers every value that fits neither shape.
using WireEnvValue = std::variant<std::string, WireEnvExplicit>;

// The whole output of a hook: `envVars` (also `env_vars`) maps names to values; absent means
// no variables.
struct SetupHookOutput {
  std::map<std::string, WireEnvValue> env_vars;
};

struct BfSetupResult {
  std::map<std::string, HookEnvVar> env_vars;
};

const base::codec::RecordDesc& describe(base::codec::Tag<HookEnvVar>);
const base::codec::RecordDesc& describe(base::codec::Tag<BfSetupResult>);
const base::codec::RecordDesc& describe(base::codec::Tag<WireEnvExplicit>);
const base::codec::UnionDesc& describe(base::codec::Tag<WireEnvValue>);
const base::codec::RecordDesc& describe(base::codec::Tag<SetupHookOutput>);

} // namespace desktop::packages
