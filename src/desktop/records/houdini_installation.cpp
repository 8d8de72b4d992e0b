#include "desktop/records/houdini_installation.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

const base::codec::RecordDesc& describe(base::codec::Tag<HoudiniInstallation>) {
  using H = HoudiniInstallation;
  using base::codec::field;
  static const base::codec::RecordDesc desc =
      base::codec::record<H>("HoudiniInstallation",
                             {
                                 field<&H::version>("version"),
                                 field<&H::path>("path"),
                                 field<&H::build_number>("buildNumber"),
                                 field<&H::platform>("platform"),
                                 field<&H::is_valid>("isValid"),
                                 field<&H::managed>("managed"),
                                 field<&H::symbols_present>("symbolsPresent"),
                             },
                             "brackenfold_desktop_lib::commands::houdini");
  return desc;
}

} // namespace desktop
