#include "desktop/records/env_var_method.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

const base::codec::EnumDesc& describe(base::codec::Tag<EnvVarMethod>) {
  using E = EnvVarMethod;
  static const base::codec::EnumDesc desc =
      base::codec::enumeration<E>("EnvVarMethod",
                                  {
                                      {E::Set, "set", " Replace the existing value"},
                                      {E::Prepend, "prepend", " Put the value in front"},
                                      {E::Append, "append", " Put the value after"},
                                  },
                                  "brackenfold_desktop_lib::commands::project")
          .documented(" How an environment variable combines with the existing value");
  return desc;
}

} // namespace desktop
