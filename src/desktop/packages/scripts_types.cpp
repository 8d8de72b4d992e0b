#include "desktop/packages/scripts_types.hpp"

#include "base/codec/codec.hpp"
#include "desktop/events/events.hpp"

namespace desktop::packages {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<ScriptEntry>) {
  using R = ScriptEntry;
  static const RecordDesc desc = base::codec::record<R>(
      "ScriptEntry",
      {
          field<&R::name>("name"),
          field<&R::command>("command").documented(" The command for this platform"),
          field<&R::label>("label"),
          field<&R::description>("description"),
      },
      "brackenfold_desktop_lib::commands::project::scripts");
  return desc;
}

const RecordDesc& describe(Tag<PackageScripts>) {
  using R = PackageScripts;
  static const RecordDesc desc =
      base::codec::record<R>("PackageScripts",
                             {
                                 field<&R::package_name>("packageName"),
                                 field<&R::package_version>("packageVersion"),
                                 field<&R::scripts>("scripts"),
                             },
                             "brackenfold_desktop_lib::commands::project::scripts");
  return desc;
}

const RecordDesc& describe(Tag<ScriptFinishedEvent>) {
  using R = ScriptFinishedEvent;
  static const RecordDesc desc = base::codec::record<R>(
      "ScriptFinishedEvent",
      {
          field<&R::project_id>("projectId"),
          field<&R::package_name>("packageName"),
          field<&R::script_name>("scriptName"),
          field<&R::exit_code>("exitCode")
              .documented(" Null when no exit status was obtained, as for a cancelled run"),
          field<&R::success>("success"),
      },
      "brackenfold_desktop_lib::commands::project::scripts");
  return desc;
}

const RecordDesc& describe(Tag<ScriptRunResult>) {
  using R = ScriptRunResult;
  static const RecordDesc desc = base::codec::record<R>(
      "ScriptRunResult",
      {
          field<&R::success>("success").documented(" Whether the script was started"),
      },
      "brackenfold_desktop_lib::commands::project::scripts");
  return desc;
}

void emit_script_finished(const webview::AppHandle& app, ScriptFinishedEvent event) {
  events::emit_event(app, std::move(event));
}

} // namespace desktop::packages
