#include "desktop/launch/dev_build_events.hpp"

#include "base/codec/codec.hpp"

namespace desktop::launch {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<DevBuildStart>) {
  using R = DevBuildStart;
  static const RecordDesc desc =
      base::codec::record<R>("DevBuildStart",
                             {
                                 field<&R::packages>("packages").as_size(),
                                 field<&R::profile>("profile"),
                                 field<&R::seq>("seq"),
                             },
                             "brackenfold_desktop_lib::commands::project::launch::dev_build")
          .documented(
              " Emitted once a build actually begins, so the console clears the previous output.");
  return desc;
}

const RecordDesc& describe(Tag<DevBuildLine>) {
  using R = DevBuildLine;
  static const RecordDesc desc =
      base::codec::record<R>(
          "DevBuildLine",
          {
              field<&R::stream>("stream").documented(" \"stdout\", \"stderr\" or \"info\""),
              field<&R::text>("text"),
              field<&R::seq>("seq"),
          },
          "brackenfold_desktop_lib::commands::project::launch::dev_build")
          .documented(" One line of build output.");
  return desc;
}

const RecordDesc& describe(Tag<DevBuildOutcome>) {
  using R = DevBuildOutcome;
  static const RecordDesc desc =
      base::codec::record<R>("DevBuildOutcome",
                             {
                                 field<&R::ran>("ran"),
                                 field<&R::success>("success"),
                                 field<&R::packages_built>("packagesBuilt").as_size(),
                                 field<&R::failed_package>("failedPackage"),
                                 field<&R::log_path>("logPath"),
                                 field<&R::seq>("seq"),
                             },
                             "brackenfold_desktop_lib::commands::project::launch::dev_build")
          .documented(" The terminal event of a build, also the result of `build_dev_packages`.");
  return desc;
}

const RecordDesc& describe(Tag<DevBuildLaunchError>) {
  using R = DevBuildLaunchError;
  static const RecordDesc desc =
      base::codec::record<R>("DevBuildLaunchError",
                             {
                                 field<&R::message>("message"),
                                 field<&R::seq>("seq"),
                             },
                             "brackenfold_desktop_lib::commands::project::launch::dev_build")
          .documented(" A dev launch failed after its build had succeeded.");
  return desc;
}

const RecordDesc& describe(Tag<DevBuildSnapshot>) {
  using R = DevBuildSnapshot;
  static const RecordDesc desc =
      base::codec::record<R>("DevBuildSnapshot",
                             {
                                 field<&R::start>("start"),
                                 field<&R::lines>("lines"),
                                 field<&R::outcome>("outcome"),
                                 field<&R::launch_error>("launchError"),
                                 field<&R::dropped_lines>("droppedLines")
                                     .as_size()
                                     .documented(" Oldest lines of this build no longer kept"),
                             },
                             "brackenfold_desktop_lib::commands::project::launch::dev_build")
          .documented(" The current build's events for the console to replay: start, lines, "
                      "outcome, then the\n launch error.");
  return desc;
}

} // namespace desktop::launch
