#include "desktop/projects/projects_changed_event.hpp"

#include "base/codec/codec.hpp"
#include "desktop/events/events.hpp"

namespace desktop::projects {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<ProjectsChangedEvent>) {
  using R = ProjectsChangedEvent;
  static const RecordDesc desc =
      base::codec::record<R>("ProjectsChangedEvent",
                             {
                                 field<&R::project_id>("projectId"),
                             },
                             "brackenfold_desktop_lib::commands::project")
          .documented(" Sent when a personal project was created, changed or deleted outside the "
                      "window,\n so the page lists it and pushes what waits to sync.");
  return desc;
}

void emit_projects_changed(const webview::AppHandle& app, std::string project_id) {
  events::emit_event(app, ProjectsChangedEvent{std::move(project_id)});
}

} // namespace desktop::projects
