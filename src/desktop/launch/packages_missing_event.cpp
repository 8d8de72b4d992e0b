#include "desktop/launch/packages_missing_event.hpp"

#include "base/codec/codec.hpp"
#include "desktop/events/events.hpp"

namespace desktop::launch {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<ProjectPackagesMissingEvent>) {
  using R = ProjectPackagesMissingEvent;
  static const RecordDesc desc =
      base::codec::record<R>("ProjectPackagesMissingEvent",
                             {
                                 field<&R::project_id>("projectId"),
                                 field<&R::name>("name"),
                                 field<&R::package_count>("packageCount").as_size(),
                             },
                             "brackenfold_desktop_lib::commands::project::launch")
          .documented(" Sent when a project launches while the packages it declares are not on "
                      "disk, so the\n user knows Houdini started without its package environment.");
  return desc;
}

void emit_project_packages_missing(const webview::AppHandle& app,
                                   ProjectPackagesMissingEvent event) {
  events::emit_event(app, std::move(event));
}

} // namespace desktop::launch
