#include "zel/package/manifest_writer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/toml/toml_writer.hpp"

namespace zel::package {
namespace {

using Handle = base::toml::TomlDocument::Handle;
using Path = base::toml::TomlDocument::Path;

constexpr std::string_view kCannotFail = "PackageManifest::Serialize cannot fail";

std::string_view method_name(EnvMethod method) {
  switch (method) {
  case EnvMethod::Set: return "set";
  case EnvMethod::Prepend: return "prepend";
  case EnvMethod::Append: return "append";
  }
  return "set";
}

std::string_view install_source_name(InstallSource source) {
  return source == InstallSource::Dev ? "dev" : "registry";
}

std::string_view registry_type_name(RegistryType type) {
  return type == RegistryType::Git ? "git" : "api";
}

std::string_view operator_kind_name(OperatorKind kind) {
  return kind == OperatorKind::Dso ? "dso" : "hda";
}

Path extend(Path path, std::string key) {
  path.push_back(std::move(key));
  return path;
}

void optional_string(base::toml::TomlDocument& doc, Handle table, std::string_view key,
                     const std::optional<std::string>& value) {
  if (value)
    doc.string(table, key, *value);
}

void nonempty_strings(base::toml::TomlDocument& doc, Handle table, std::string_view key,
                      const std::vector<std::string>& values) {
  if (!values.empty())
    doc.strings(table, key, values);
}

void write_package(base::toml::TomlDocument& doc, const PackageInfo& info) {
  const Handle t = doc.table({"package"});
  doc.string(t, "path", info.path.text());
  doc.string(t, "name", info.name);
  doc.string(t, "version", info.version);
  optional_string(doc, t, "description", info.description);
  nonempty_strings(doc, t, "authors", info.authors);
  optional_string(doc, t, "license", info.license);
  optional_string(doc, t, "readme", info.readme);
  optional_string(doc, t, "homepage", info.homepage);
  optional_string(doc, t, "repository", info.repository);
  optional_string(doc, t, "documentation", info.documentation);
  nonempty_strings(doc, t, "keywords", info.keywords);
  nonempty_strings(doc, t, "categories", info.categories);
}

void write_compat(base::toml::TomlDocument& doc, const CompatConfig& compat) {
  if (!compat.houdini && compat.platforms.empty())
    return;
  const Handle t = doc.table({"compat"});
  if (compat.houdini)
    doc.string(t, "houdini", compat.houdini->text());
  if (!compat.platforms.empty()) {
    std::vector<std::string> ids;
    ids.reserve(compat.platforms.size());
    for (PackagePlatform platform : compat.platforms)
      ids.push_back(platform_to_string(platform));
    doc.strings(t, "platforms", ids);
  }
}

// `[<base>.platform.<id>]` per entry, each followed by its `place` elements.
void write_platform_staging(base::toml::TomlDocument& doc, const Path& base,
                            const PlatformStaging& map) {
  for (const auto& [id, rules] : map) {
    const Path table = extend(extend(base, "platform"), id);
    doc.table(table);
    for (const PlaceRule& rule : rules.place) {
      const Handle element = doc.array_element(extend(table, "place"));
      doc.string(element, "from", rule.from);
      doc.string(element, "to", rule.to);
    }
  }
}

void write_stage(base::toml::TomlDocument& doc, const StageConfig& stage) {
  if (!stage.output_dir && stage.prepack.empty() && stage.include.empty() &&
      stage.exclude.empty() && stage.platform.empty() && stage.profile.empty())
    return;
  const Handle t = doc.table({"stage"});
  optional_string(doc, t, "output_dir", stage.output_dir);
  nonempty_strings(doc, t, "prepack", stage.prepack);
  nonempty_strings(doc, t, "include", stage.include);
  nonempty_strings(doc, t, "exclude", stage.exclude);
  write_platform_staging(doc, {"stage"}, stage.platform);
  for (const auto& [name, rules] : stage.profile) {
    const Path path{"stage", "profile", name};
    const Handle profile = doc.table(path);
    nonempty_strings(doc, profile, "prepack", rules.prepack);
    nonempty_strings(doc, profile, "include", rules.include);
    nonempty_strings(doc, profile, "exclude", rules.exclude);
    write_platform_staging(doc, path, rules.platform);
  }
}

void write_registries(base::toml::TomlDocument& doc,
                      const std::vector<RegistryConfig>& registries) {
  for (const RegistryConfig& registry : registries) {
    const Handle element = doc.array_element({"registries"});
    doc.string(element, "name", registry.name);
    doc.string(element, "url", registry.url);
    doc.string(element, "type", registry_type_name(registry.type));
  }
}

void write_dependencies(base::toml::TomlDocument& doc, const Dependencies& dependencies) {
  if (dependencies.empty())
    return;
  const Handle section = doc.table({"dependencies"});
  for (const auto& [key, spec] : dependencies) {
    const DependencySpecRepr repr = dependency_spec_to_repr(spec);
    if (const auto* bare = std::get_if<DependencySpecRepr::Version>(&repr.value)) {
      doc.string(section, key, bare->version);
      continue;
    }
    const Handle t = doc.table({"dependencies", key});
    if (const auto* url = std::get_if<DependencySpecRepr::Url>(&repr.value)) {
      doc.string(t, "url", url->url);
      doc.string(t, "version", url->version);
      doc.boolean(t, "optional", url->optional);
    } else if (const auto* path = std::get_if<DependencySpecRepr::Path>(&repr.value)) {
      doc.string(t, "path", path->path);
      doc.boolean(t, "optional", path->optional);
      if (path->link)
        doc.boolean(t, "link", true);
    } else {
      const auto& registry = std::get<DependencySpecRepr::Registry>(repr.value);
      doc.string(t, "version", registry.version);
      optional_string(doc, t, "registry", registry.registry);
      doc.boolean(t, "optional", registry.optional);
    }
  }
}

void write_python_dependencies(base::toml::TomlDocument& doc,
                               const PythonDependencies& dependencies) {
  if (dependencies.empty())
    return;
  const Handle section = doc.table({"python_dependencies"});
  for (const auto& [name, spec] : dependencies) {
    if (const auto* version = std::get_if<PythonDependencySpec::Version>(&spec.value)) {
      doc.string(section, name, *version);
      continue;
    }
    const auto& detailed = std::get<PythonDependencySpec::Detailed>(spec.value);
    const Handle t = doc.table({"python_dependencies", name});
    optional_string(doc, t, "version", detailed.version);
    if (detailed.optional)
      doc.boolean(t, "optional", *detailed.optional);
    if (detailed.extras)
      doc.strings(t, "extras", *detailed.extras);
  }
}

// A conditional value under `key` of `table` (at `path`): a plain string or an empty list on
// the table's own line, branches as `[[path.key]]` elements with their `when` tables.
void write_env_value(base::toml::TomlDocument& doc, Handle table, const Path& path,
                     std::string_view key, const EnvValue& value) {
  if (const auto* plain = std::get_if<EnvValue::Plain>(&value.value)) {
    doc.string(table, key, *plain);
    return;
  }
  const auto& branches = std::get<EnvValue::Branches>(value.value);
  if (branches.empty()) {
    doc.strings(table, key, {});
    return;
  }
  const Path element_path = extend(path, std::string(key));
  for (const EnvValueBranch& branch : branches) {
    const Handle element = doc.array_element(element_path);
    doc.string(element, "set", branch.set);
    const Condition& when = branch.when;
    if (!when.houdini && !when.os && !when.python && !when.install_source)
      continue;
    const Handle condition = doc.table(extend(element_path, "when"));
    if (when.houdini)
      doc.string(condition, "houdini", when.houdini->text());
    if (when.os)
      doc.string(condition, "os", os_key_name(*when.os));
    optional_string(doc, condition, "python", when.python);
    if (when.install_source)
      doc.string(condition, "install_source", install_source_name(*when.install_source));
  }
}

void write_runtime(base::toml::TomlDocument& doc, const RuntimeEnv& runtime) {
  for (const auto& [variable, entry] : runtime) {
    const Path path{"runtime", variable};
    const Handle t = doc.table(path);
    doc.string(t, "method", method_name(entry.method));
    if (entry.value)
      write_env_value(doc, t, path, "value", *entry.value);
    if (entry.required)
      doc.boolean(t, "required", true);
  }
}

void write_scripts(base::toml::TomlDocument& doc, const PackageScripts& scripts) {
  if (scripts.entries.empty())
    return;
  const Handle section = doc.table({"scripts"});
  for (const auto& [name, entry] : scripts.entries) {
    if (const auto* plain = std::get_if<ScriptEntry::Plain>(&entry.value)) {
      doc.string(section, name, *plain);
      continue;
    }
    const auto& script = std::get<ScriptEntry::Table>(entry.value);
    const Path path{"scripts", name};
    const Handle t = doc.table(path);
    write_env_value(doc, t, path, "cmd", script.cmd);
    optional_string(doc, t, "python", script.python);
    nonempty_strings(doc, t, "requirements", script.requirements);
    optional_string(doc, t, "label", script.label);
    optional_string(doc, t, "description", script.description);
    if (script.package_env)
      doc.boolean(t, "package-env", true);
  }
}

void write_operators(base::toml::TomlDocument& doc, const std::vector<OperatorDecl>& operators) {
  for (const OperatorDecl& op : operators) {
    const Handle element = doc.array_element({"operators"});
    doc.string(element, "kind", operator_kind_name(op.kind));
    doc.string(element, "type_name", op.type_name);
    doc.string(element, "category", op.category);
    optional_string(doc, element, "label", op.label);
    optional_string(doc, element, "tab_submenu", op.tab_submenu);
    optional_string(doc, element, "icon", op.icon);
    if (!op.source)
      continue;
    if (const auto* single = std::get_if<OperatorSource::Single>(&op.source->value)) {
      doc.string(element, "source", *single);
      continue;
    }
    const Handle source = doc.table({"operators", "source"});
    for (const auto& [key, path] : std::get<OperatorSource::PerPlatform>(op.source->value))
      doc.string(source, key, path);
  }
}

} // namespace

std::string manifest_to_toml(const PackageManifest& manifest) {
  base::toml::TomlDocument doc{std::string(kCannotFail)};
  // Text holding '"' or '\\' is written single-quoted where it can be, so Windows paths read
  // as written; a tab is escaped like any other control character.
  doc.set_string_form(base::toml::StringForm::UnescapedTabEscaped);
  write_package(doc, manifest.package);
  write_compat(doc, manifest.compat);
  write_stage(doc, manifest.stage);
  write_registries(doc, manifest.registries);
  write_dependencies(doc, manifest.dependencies);
  write_python_dependencies(doc, manifest.python_dependencies);
  write_runtime(doc, manifest.runtime);
  write_scripts(doc, manifest.scripts);
  write_operators(doc, manifest.operators);
  return doc.text();
}

} // namespace zel::package
