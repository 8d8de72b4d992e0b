#include "desktop/records/launch_types.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<LaunchResult>) {
  using R = LaunchResult;
  static const RecordDesc desc = base::codec::record<R>(
      "LaunchResult",
      {
          field<&R::success>("success"),
          field<&R::process_id>("processId"),
          field<&R::error>("error"),
          field<&R::log_path>("logPath"),
          field<&R::report_path>("reportPath"),
          field<&R::kept_installed_packages>("keptInstalledPackages").omit_when_none(),
      },
      "brackenfold_desktop_lib::commands::project");
  return desc;
}

const base::codec::EnumDesc& describe(Tag<LaunchPhase>) {
  using E = LaunchPhase;
  static const base::codec::EnumDesc desc =
      base::codec::enumeration<E>("LaunchPhase",
                                  {
                                      {E::Syncing, "syncing"},
                                      {E::Building, "building"},
                                      {E::Preparing, "preparing"},
                                      {E::Resolving, "resolving"},
                                      {E::Launching, "launching"},
                                      {E::Complete, "complete"},
                                  },
                                  "brackenfold_desktop_lib::commands::project")
          .documented(
              " A coarse step of a Houdini launch; errors end the call with an `AppError`.");
  return desc;
}

const base::codec::EnumDesc& describe(Tag<PreparationPhase>) {
  using E = PreparationPhase;
  static const base::codec::EnumDesc desc =
      base::codec::enumeration<E>("PreparationPhase",
                                  {
                                      {E::Checking, "checking"},
                                      {E::FetchingBuilds, "fetching_builds"},
                                      {E::Downloading, "downloading"},
                                      {E::Verifying, "verifying"},
                                      {E::InstallingHoudini, "installing_houdini"},
                                      {E::SyncingPackages, "syncing_packages"},
                                      {E::Complete, "complete"},
                                  },
                                  "brackenfold_desktop_lib::commands::project")
          .documented(" A step of a project preparation; errors end the call with an `AppError`.");
  return desc;
}

const RecordDesc& describe(Tag<LaunchProgressEvent>) {
  using R = LaunchProgressEvent;
  static const RecordDesc desc =
      base::codec::record<R>("LaunchProgressEvent",
                             {
                                 field<&R::project_id>("projectId"),
                                 field<&R::phase>("phase"),
                                 field<&R::message>("message"),
                             },
                             "brackenfold_desktop_lib::commands::project");
  return desc;
}

const RecordDesc& describe(Tag<PreparationProgressEvent>) {
  using R = PreparationProgressEvent;
  static const RecordDesc desc = base::codec::record<R>(
      "PreparationProgressEvent",
      {
          field<&R::project_id>("projectId"),
          field<&R::phase>("phase"),
          field<&R::message>("message"),
          field<&R::progress>("progress").omit_when_none().documented(" Percent, 0 to 100"),
          field<&R::bytes_downloaded>("bytesDownloaded").omit_when_none(),
          field<&R::total_bytes>("totalBytes").omit_when_none(),
      },
      "brackenfold_desktop_lib::commands::project");
  return desc;
}

} // namespace desktop
