#include "desktop/packages/bf_setup_result.hpp"

#include "base/codec/codec.hpp"

namespace desktop::packages {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<HookEnvVar>) {
  using R = HookEnvVar;
  static const RecordDesc desc = base::codec::record<R>("HookEnvVar",
                                                        {
                                                            field<&R::value>("value"),
                                                            field<&R::method>("method"),
                                                        },
                                                        "brackenfold_desktop_lib::commands::hooks");
  return desc;
}

const RecordDesc& describe(Tag<BfSetupResult>) {
  using R = BfSetupResult;
  static const RecordDesc desc = base::codec::record<R>("BfSetupResult",
                                                        {
                                                            field<&R::env_vars>("envVars"),
                                                        },
                                                        "brackenfold_desktop_lib::commands::hooks");
  return desc;
}

const RecordDesc& describe(Tag<WireEnvExplicit>) {
  using R = WireEnvExplicit;
  static const RecordDesc desc = base::codec::record<R>("Explicit",
                                                        {
                                                            field<&R::value>("value"),
                                                            field<&R::method>("method"),
                                                        },
                                                        "brackenfold_desktop_lib::commands::hooks");
  return desc;
}

const base::codec::UnionDesc& describe(Tag<WireEnvValue>) {
  static const base::codec::UnionDesc desc = base::codec::union_of<WireEnvValue>(
      "WireEnvValue", base::codec::UnionRepr::Untagged, {}, {{"Plain", ""}, {"Explicit", ""}},
      "brackenfold_desktop_lib::commands::hooks");
  return desc;
}

const RecordDesc& describe(Tag<SetupHookOutput>) {
  using R = SetupHookOutput;
  static const RecordDesc desc = base::codec::record<R>(
      "SetupHookOutput", {field<&R::env_vars>("envVars").alias("env_vars").defaulted()},
      "brackenfold_desktop_lib::commands::hooks");
  return desc;
}

} // namespace desktop::packages
