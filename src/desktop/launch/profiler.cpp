#include "desktop/launch/profiler.hpp"

#include "base/codec/codec.hpp"

namespace desktop::launch {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const base::codec::EnumDesc& describe(Tag<ProfilerKind>) {
  using E = ProfilerKind;
  static const base::codec::EnumDesc desc =
      base::codec::enumeration<E>(
          "ProfilerKind",
          {
              {E::Nsys, "nsys", " NVIDIA Nsight Systems, run as \"nsys profile ...\"."},
              {E::Vtune, "vtune", " Intel VTune, run as \"vtune -collect ... -r <dir> -- <exe>\"."},
              {E::Custom, "custom", " Any wrapper executable, named by `program`."},
          },
          "brackenfold_desktop_lib::commands::project::launch::profiler")
          .documented(" The profiler that wraps a launch.")
          .expecting_unit_as("unit");
  return desc;
}

const RecordDesc& describe(Tag<ProfilerSpec>) {
  using R = ProfilerSpec;
  static const RecordDesc desc =
      base::codec::record<R>(
          "ProfilerSpec",
          {
              field<&R::kind>("kind"),
              field<&R::program>("program").defaulted().documented(
                  " The profiler executable; required for \"custom\""),
              field<&R::extra_args>("extraArgs")
                  .defaulted()
                  .documented(
                      " Placed after the kind's default arguments, before the Houdini executable"),
          },
          "brackenfold_desktop_lib::commands::project::launch::profiler")
          .documented(" A profiler wrapper for a launch.");
  return desc;
}

} // namespace desktop::launch
