#include "zel/package/scripts.hpp"

#include "base/codec/codec.hpp"
#include "base/toml/buffered_read.hpp"
#include "base/toml/toml_read.hpp"
#include "zel/package/manifest.hpp"
#include "zel/package/section_read.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

bool read_script_entry(codec::Source& source, ScriptEntry& out) {
  const auto table = [&](codec::Source& s) {
    ScriptEnv env;
    if (!codec::read_into(s, env))
      return false;
    out.value = std::move(env);
    return true;
  };
  return base::toml::read_untagged(source, "ScriptEntry", base::toml::string_alternative(out.value),
                                   table);
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<ScriptEnv>) {
  static const codec::RecordDesc desc = [] {
    auto d =
        codec::record<ScriptEnv>(
            "ScriptEnv",
            {
                section_field<&ScriptEnv::cmd, read_env_value, write_env_value>("cmd"),
                codec::field<&ScriptEnv::python>("python").defaulted().omit_when_none(),
                codec::field<&ScriptEnv::requirements>("requirements").defaulted(),
                codec::field<&ScriptEnv::label>("label").defaulted().omit_when_none(),
                codec::field<&ScriptEnv::description>("description").defaulted().omit_when_none(),
                codec::field<&ScriptEnv::package_env>("package-env")
                    .defaulted()
                    .alias("package_env"),
            },
            "zel_package::manifest")
            .rejecting_unknown_keys();
    // The manifest's unknown-key message names each field by its key alone.
    std::erase(d.keys, std::string_view("package_env"));
    return d;
  }();
  return desc;
}

// The whole table is set aside first and its entries are read from there, so a failing
// script is reported at the `scripts` value rather than at its own.
bool read_scripts(codec::Source& source, PackageScripts& out) {
  if (!codec::expect_kind(source, codec::Kind::Object, "struct PackageScripts"))
    return false;
  const auto buffered = source.buffer_next();
  if (!buffered)
    return false;
  // A date-time is no table of scripts, though it is presented as a one-entry table.
  if (base::toml::holds_datetime(*buffered))
    return source.fail(codec::untagged_mismatch("ScriptEntry"));
  const auto copy = buffered->open();
  base::codec::OrderedMap<ScriptEntry> entries;
  if (!read_ordered_map(*copy, entries, read_script_entry))
    return source.fail(copy->error().text);
  out.entries = std::move(entries);
  return true;
}

void write_scripts(codec::Sink& sink, const PackageScripts& scripts) {
  sink.begin_object();
  for (const auto& [name, entry] : scripts.entries) {
    sink.key(name);
    std::visit([&](const auto& form) { codec::write_to(sink, form); }, entry.value);
  }
  sink.end_object();
}

std::optional<ScriptEntry> manifest_script_entry(const PackageManifest& manifest,
                                                 std::string_view name) {
  if (const ScriptEntry* entry = manifest.scripts.entries.find(name))
    return *entry;
  return std::nullopt;
}

base::codec::OrderedMap<ScriptEntry> clone_manifest_scripts(const PackageManifest& manifest) {
  return manifest.scripts.entries;
}

std::optional<std::string> script_cmd_for_os(const ScriptEntry& entry,
                                             std::optional<std::string_view> os) {
  if (const auto* line = std::get_if<ScriptEntry::Plain>(&entry.value))
    return *line;
  const EnvValue& cmd = std::get<ScriptEntry::Table>(entry.value).cmd;
  if (const auto* plain = std::get_if<EnvValue::Plain>(&cmd.value))
    return *plain;
  for (const EnvValueBranch& branch : std::get<EnvValue::Branches>(cmd.value)) {
    const Condition& when = branch.when;
    if (when.houdini || when.python || when.install_source)
      continue;
    if (!when.os || (os && *os == os_key_name(*when.os)))
      return branch.set;
  }
  return std::nullopt;
}

} // namespace zel::package
