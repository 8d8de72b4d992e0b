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
};

const base::codec::RecordDesc& describe(base::codec::Tag<SessionView>);

} // namespace desktop
