// The item of the sessions list: a session with its project's name added.
#pragma once

#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"
#include "desktop/session/model.hpp"

namespace desktop {

struct SessionView {
  Session session;
  std::optional<std::string> project_name;
  // Whether this run holds the session's capability token, without which no bridge call can
  // reach it: false for a session re-adopted after a restart until it checks in again.
  bool bridge_access = false;
};

const base::codec::RecordDesc& describe(base::codec::Tag<SessionView>);

} // namespace desktop
