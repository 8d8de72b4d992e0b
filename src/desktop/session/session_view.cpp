#include "desktop/session/session_view.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<SessionView>) {
  using R = SessionView;
  static const RecordDesc desc =
      base::codec::record<R>("SessionView",
                             {
                                 base::codec::flatten<&R::session>("session"),
                                 field<&R::project_name>("projectName"),
                                 field<&R::bridge_access>("bridgeAccess")
                                     .documented(" False while no bridge call can reach the "
                                                 "session: it was re-adopted after a restart "
                                                 "and has not checked in again"),
                             },
                             "brackenfold_desktop_lib::commands::sessions")
          .documented(" A session of the registry with the readable name of its project.");
  return desc;
}

} // namespace desktop
