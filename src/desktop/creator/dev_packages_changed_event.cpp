#include "desktop/creator/dev_packages_changed_event.hpp"

#include "base/codec/codec.hpp"
#include "desktop/events/events.hpp"

namespace desktop::creator {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<DevPackagesChangedEvent>) {
  using R = DevPackagesChangedEvent;
  static const RecordDesc desc =
      base::codec::record<R>("DevPackagesChangedEvent",
                             {
                                 field<&R::target_id>("targetId"),
                             },
                             "brackenfold_desktop_lib::db::dev_packages")
          .documented(" Sent when a project's dev-package links were changed outside the window,\n"
                      " so the page reads them again.");
  return desc;
}

void emit_dev_packages_changed(const webview::AppHandle& app, std::string target_id) {
  events::emit_event(app, DevPackagesChangedEvent{std::move(target_id)});
}

} // namespace desktop::creator
