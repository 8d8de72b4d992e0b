// The payload of "projects-changed-event": a personal project was created, changed or deleted
// other than through the window (the remote API), so the page lists it again and sends what
// waits to sync, as it does after a change of its own.
#pragma once

#include <string>

#include "base/codec/descriptor.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::projects {

struct ProjectsChangedEvent {
  std::string project_id;
};

const base::codec::RecordDesc& describe(base::codec::Tag<ProjectsChangedEvent>);

// A failed send is only logged.
void emit_projects_changed(const webview::AppHandle& app, std::string project_id);

} // namespace desktop::projects
