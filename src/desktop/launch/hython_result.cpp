#include "desktop/launch/hython_result.hpp"

#include "base/codec/codec.hpp"

namespace desktop::launch {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<HythonResult>) {
  using R = HythonResult;
  static const RecordDesc desc = base::codec::record<R>(
      "HythonResult",
      {
          field<&R::exit_code>("exit_code").documented(" Null when the run was killed on time-out"),
          field<&R::stdout_text>("stdout"),
          field<&R::stderr_text>("stderr"),
          field<&R::timed_out>("timed_out"),
          field<&R::mem_killed>("mem_killed"),
          field<&R::peak_memory_mb>("peak_memory_mb"),
          field<&R::duration_ms>("duration_ms"),
          field<&R::hython_path>("hython_path"),
          field<&R::kept_installed_packages>("kept_installed_packages")
              .omit_when_none()
              .documented(" The packages the run kept at their installed version because the "
                          "registries could not be asked (\"{name}@{version}\")"),
      },
      "brackenfold_desktop_lib::commands::project::launch::hython");
  return desc;
}

} // namespace desktop::launch
