#include "desktop/packages/package_script_types.hpp"

#include "base/codec/codec.hpp"
#include "desktop/events/events.hpp"

namespace desktop::packages {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;
using base::codec::UnionDesc;

namespace {

constexpr std::string_view kModule = "brackenfold_desktop_lib::commands::package_scripts";

} // namespace

const RecordDesc& describe(Tag<PackageScriptsPath>) {
  static const RecordDesc desc = base::codec::variant_record<PackageScriptsPath>(
      "PackageScriptsSource", "Path", "path",
      {
          field<&PackageScriptsPath::path>("path").documented(
              " A dev package: its `zel.toml` is read from this folder."),
      });
  return desc;
}

const RecordDesc& describe(Tag<PackageScriptsInstalled>) {
  static const RecordDesc desc = base::codec::variant_record<PackageScriptsInstalled>(
      "PackageScriptsSource", "Installed", "installed",
      {
          field<&PackageScriptsInstalled::name>("name"),
          field<&PackageScriptsInstalled::version>("version"),
      });
  return desc;
}

const UnionDesc& describe(Tag<PackageScriptsSource>) {
  static const UnionDesc desc = base::codec::union_of<PackageScriptsSource>(
      "PackageScriptsSource", base::codec::UnionRepr::InternallyTagged, "type",
      {
          {"path", " A package folder on disk."},
          {"installed", " A package installed in the package store."},
      },
      kModule);
  return desc;
}

const RecordDesc& describe(Tag<PackageScriptFinishedEvent>) {
  using R = PackageScriptFinishedEvent;
  static const RecordDesc desc = base::codec::record<R>(
      "PackageScriptFinishedEvent",
      {
          field<&R::source_key>("sourceKey")
              .documented(" \"path:{folder}\" or \"inst:{name}@{version}\""),
          field<&R::script_name>("scriptName"),
          field<&R::exit_code>("exitCode")
              .documented(" Null when the run ended without one or was cancelled"),
          field<&R::success>("success"),
      },
      kModule);
  return desc;
}

void emit_package_script_finished(const webview::AppHandle& app, PackageScriptFinishedEvent event) {
  events::emit_event(app, std::move(event));
}

} // namespace desktop::packages
