#include "desktop/projects/project_manifest.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/log/log.hpp"
#include "base/toml/toml_writer.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/slug.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/local_packages.hpp"
#include "desktop/packages/package_config.hpp"
#include "desktop/packages/package_spec.hpp"
#include "zel/core/registry/registry_set.hpp"

namespace desktop::projects {
namespace {

constexpr std::string_view kPanic = "project manifest text is not valid UTF-8";

using LinkMap = std::map<std::string, std::string>;

// Every text goes through the TOML encoders: what needs no escaping keeps its bytes, anything
// else is escaped instead of breaking the file or adding keys.
std::string toml_text(std::string_view text) {
  return base::toml::toml_string(text, kPanic);
}

std::string_view method_text(EnvVarMethod method) {
  switch (method) {
  case EnvVarMethod::Prepend: return "prepend";
  case EnvVarMethod::Append: return "append";
  case EnvVarMethod::Set: break;
  }
  return "set";
}

// A comment holds one line whatever the name holds.
std::string comment_text(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      c = ' ';
  return out;
}

// Not empty, digits only after an optional "+", at most 64 bits.
bool is_unsigned_decimal(std::string_view piece) {
  std::string_view digits = piece.starts_with('+') ? piece.substr(1) : piece;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  return digits.size() < 20 || (digits.size() == 20 && digits <= "18446744073709551615");
}

void write_package_section(std::string& out, const Project& project, std::string_view scope,
                           std::string_view slug) {
  out += "[package]\n";
  out += "path = " + toml_text(fmt::format("{}/{}", scope, slug)) + "\n";
  out += "name = " + toml_text(project.name) + "\n";
  out += "version = \"0.1.0\"\n";
}

void write_compat_section(std::string& out, std::string_view houdini_version) {
  const auto first_dot = houdini_version.find('.');
  if (first_dot == std::string_view::npos)
    return;
  const std::string_view major = houdini_version.substr(0, first_dot);
  const std::string_view rest = houdini_version.substr(first_dot + 1);
  const std::string_view minor = rest.substr(0, rest.find('.'));
  if (!is_unsigned_decimal(major) || !is_unsigned_decimal(minor))
    return;
  out += "\n[compat]\n";
  out += "houdini = " + toml_text(fmt::format(">={}.{}", major, minor)) + "\n";
}

void write_registries_section(std::string& out) {
  auto config = packages::load_package_config();
  if (!config) {
    base::log::warn(kSetupTarget, "Could not resolve registry configs for zel.toml: {}",
                    config.error().message());
    return;
  }
  for (const auto& source : config->registries) {
    out += "\n[[registries]]\n";
    out += "name = " + toml_text(source.name) + "\n";
    out += "url = " + toml_text(source.url) + "\n";
    out += "type = ";
    out += source.type == zel::package::RegistryType::Git ? "\"git\"\n" : "\"api\"\n";
  }
}

void write_path_dependency(std::string& out, std::string_view name, std::string_view path) {
  out += toml_text(name) + " = { path = " + toml_text(path) + ", link = true }\n";
}

void write_dev_override_deps(std::string& out, std::string_view name, std::string_view path) {
  base::log::debug(kSetupTarget, "Dev override: {} → {}", name, path);
  out += "# " + comment_text(name) + " (overridden by dev package)\n";
  write_path_dependency(out, name, path);
}

void write_local_package_deps(std::string& out, std::string_view name, std::string_view path) {
  base::log::debug(kSetupTarget, "Local package: {} -> {}", name, path);
  out += "# " + comment_text(name) + " (local package)\n";
  write_path_dependency(out, name, path);
}

template <class Row, class Query>
std::expected<LinkMap, std::string> load_links(std::string_view target_id, Query query) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(db.error().message);
  auto rows = query(*db, target_id);
  if (!rows)
    return std::unexpected(rows.error().message);
  LinkMap links;
  for (const Row& row : *rows)
    links.emplace(row.name, row.path);
  return links;
}

std::expected<LinkMap, std::string> load_dev_overrides(std::string_view target_id) {
  auto links = load_links<DevPackage>(target_id, db::query_dev_packages_for_target);
  if (links && base::log::enabled(kSetupTarget, base::log::Level::Debug)) {
    std::vector<std::string> names;
    for (const auto& [name, path] : *links)
      names.push_back(fmt::format("\"{}\"", name));
    base::log::debug(kSetupTarget, "Loaded {} dev override(s) for target {}: [{}]", links->size(),
                     target_id, fmt::join(names, ", "));
  }
  return links;
}

std::expected<LinkMap, std::string> load_target_local_packages(std::string_view target_id) {
  return load_links<LocalPackage>(target_id, db::query_local_packages_for_target);
}

// The registries' definite answer that a package or version does not exist.
bool is_absence(const zel::core::RegistryError& error) {
  return error.is<zel::core::RegistryError::PackageNotFound>() ||
         error.is<zel::core::RegistryError::VersionNotFound>();
}

// A package the registries could not be asked about, at the installed version a run may go on
// with, or the failure that names it and says why no installed version would do.
std::expected<void, ManifestError>
write_kept_installed(GeneratedManifest& manifest, const InstalledVersionLookup& keep_installed,
                     std::string_view name, std::optional<std::string_view> wanted,
                     const zel::core::RegistryError& error) {
  auto version = keep_installed.choose(name, wanted);
  if (!version)
    return std::unexpected(RegistryLookupFailed{
        std::string(name), error.message(), std::move(version.error()),
        std::string(wanted.value_or("")), std::string(error.unreachable_registry())});
  base::log::warn(kSetupTarget,
                  "Kept installed package {} v{}: the registry could not be asked ({})", name,
                  *version, error.message());
  manifest.text += "# " + comment_text(name) + " (registry unreachable, installed version kept)\n";
  manifest.text += toml_text(name) + " = " + toml_text(*version) + "\n";
  manifest.kept_installed.push_back(fmt::format("{}@{}", name, *version));
  return {};
}

void write_pinned(std::string& out, std::string_view name, std::string_view version) {
  base::log::debug(kSetupTarget, "Pinned package: {} v{}", name, version);
  out += toml_text(name) + " = " + toml_text(version) + "\n";
}

// A pinned version the store does not hold as written (a range such as "1" or "^1.0", or one
// not installed) is what the sync would ask the registries for: asked first, a registry out of
// reach lets the run take an installed version inside it, as for a package without a version.
std::expected<void, ManifestError>
write_pinned_or_kept(GeneratedManifest& manifest, const zel::core::RegistrySet& registries,
                     const InstalledVersionLookup& keep_installed, std::string_view name,
                     std::string_view version) {
  if (!keep_installed.holds(name, version)) {
    auto entry = zel::core::registry_set_get_version(registries, name, version, std::nullopt);
    if (!entry && entry.error().unreachable())
      return write_kept_installed(manifest, keep_installed, name, version, entry.error());
  }
  write_pinned(manifest.text, name, version);
  return {};
}

// One dependency entry of the effective list; fails only when the registries could not tell
// whether the package exists.
std::expected<void, ManifestError>
write_dependency(GeneratedManifest& manifest, const zel::core::RegistrySet& registries,
                 const LinkMap& dev_overrides, const InstalledVersionLookup& keep_installed,
                 std::string_view id, std::set<std::string>& written) {
  std::string& out = manifest.text;
  const auto [name, version] = packages::split_package_id(id);
  written.emplace(name);
  if (auto dev = dev_overrides.find(std::string(name)); dev != dev_overrides.end()) {
    write_dev_override_deps(out, name, dev->second);
    return {};
  }
  if (version) {
    if (keep_installed)
      return write_pinned_or_kept(manifest, registries, keep_installed, name, *version);
    write_pinned(out, name, *version);
    return {};
  }
  auto entries = zel::core::registry_set_get_versions(registries, name);
  if (!entries) {
    // A registry that answered, with an error or a broken index, is not out of reach: what it
    // holds may differ from what is installed here.
    if (keep_installed && entries.error().unreachable())
      return write_kept_installed(manifest, keep_installed, name, std::nullopt, entries.error());
    if (!is_absence(entries.error()))
      return std::unexpected(
          RegistryLookupFailed{std::string(name), entries.error().message(), "", "",
                               std::string(entries.error().unreachable_registry())});
    base::log::debug(kSetupTarget, "Skipped package '{}': not found in registry ({})", name,
                     entries.error().message());
    out += "# " + comment_text(name) + " (not found in registry)\n";
    manifest.left_out.emplace_back(name);
    return {};
  }
  const auto usable = std::find_if(entries->begin(), entries->end(),
                                   [](const auto& entry) { return !entry.yanked; });
  if (usable == entries->end()) {
    base::log::debug(kSetupTarget, "Skipped package '{}': all versions yanked", name);
    out += "# " + comment_text(name) + " (all versions yanked)\n";
    manifest.left_out.emplace_back(name);
    return {};
  }
  base::log::debug(kSetupTarget, "Resolved package: {} v{}", usable->name, usable->vers);
  out += toml_text(usable->name) + " = " + toml_text(usable->vers) + "\n";
  written.insert(usable->name);
  return {};
}

void write_runtime_section(std::string& out, const Project& project) {
  std::string lines;
  for (const auto& [key, value] : project.env_vars) {
    if (std::find(project.disabled_env_vars.begin(), project.disabled_env_vars.end(), key) !=
        project.disabled_env_vars.end())
      continue;
    const auto method = project.env_var_methods.find(key);
    lines +=
        base::toml::toml_key(key, kPanic) + " = { method = " +
        toml_text(method == project.env_var_methods.end() ? "set" : method_text(method->second)) +
        ", value = " + toml_text(value) + " }\n";
  }
  if (lines.empty())
    return;
  out += "\n[runtime]\n";
  out += lines;
}

} // namespace

std::vector<std::string> effective_package_ids(const Project& project) {
  std::set<std::string_view> disabled;
  for (const auto& id : project.disabled_package_ids)
    disabled.insert(packages::split_package_id(id).name);
  std::vector<std::string> ids;
  for (const auto& id : project.package_ids)
    if (!disabled.contains(packages::split_package_id(id).name))
      ids.push_back(id);
  return packages::with_default_package(std::move(ids), project.include_default_package);
}

std::string project_manifest_scope(const Project& project) {
  if (project.organization_slug)
    return api::slug_or_default(*project.organization_slug, "local");
  if (auto stored = api::get_credentials(); stored && *stored) {
    const auto& username = (*stored)->user.username;
    if (username && !username->empty())
      return api::slug_or_default(*username, "local");
  }
  return "local";
}

std::string redacted_manifest(std::string_view text) {
  constexpr std::string_view kRuntime = "\n[runtime]\n";
  const auto at = text.find(kRuntime);
  if (at == std::string_view::npos)
    return std::string(text);
  std::string out(text.substr(0, at));
  out += kRuntime;
  std::string_view rest = text.substr(at + kRuntime.size());
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (const auto assign = line.find(" = {"); assign != std::string_view::npos) {
      out += std::string(line.substr(0, assign)) + " = <redacted>\n";
    } else if (line.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) {
      out += "<redacted line>\n";
    }
  }
  return out;
}

// With an installed version out of the question, the plain reason comes first and the
// registry's (with the HTTP library's words) after it.
std::string RegistryLookupFailed::message() const {
  const std::string package = wanted.empty() ? name : fmt::format("{}@{}", name, wanted);
  const std::string asked =
      registry.empty() ? std::string("the registry") : fmt::format("registry '{}'", registry);
  if (!installed.empty())
    return fmt::format("Could not look up package '{}': {}, and {} could not be asked: {}", package,
                       installed, asked, reason);
  if (!registry.empty())
    return fmt::format("Could not look up package '{}': {} could not be asked: {}", package, asked,
                       reason);
  return fmt::format("Could not look up package '{}': {}", package, reason);
}

std::expected<GeneratedManifest, ManifestError>
generate_project_manifest(const Project& project, bool use_dev_overrides,
                          const InstalledVersionLookup& keep_installed,
                          packages::RunRegistries* registries) {
  const std::string slug =
      api::slug_or_default(project.name, api::slug_or_default(project.id, "project"));
  const std::string scope = project_manifest_scope(project);
  const bool debug = base::log::enabled(kSetupTarget, base::log::Level::Debug);
  if (debug)
    base::log::debug(kSetupTarget,
                     "Generating zel.toml for project '{}' (owner={}) with {} packages "
                     "(dev_overrides={})",
                     slug, scope, effective_package_ids(project).size(), use_dev_overrides);

  GeneratedManifest manifest;
  std::string& out = manifest.text;
  write_package_section(out, project, scope, slug);
  write_compat_section(out, project.houdini_version);
  write_registries_section(out);

  LinkMap dev_overrides;
  if (use_dev_overrides) {
    auto loaded = load_dev_overrides(project.id);
    if (!loaded)
      return std::unexpected(ManifestSetupFailed{std::move(loaded.error())});
    dev_overrides = std::move(*loaded);
  }
  auto local_packages = load_target_local_packages(project.id);
  if (!local_packages)
    return std::unexpected(ManifestSetupFailed{std::move(local_packages.error())});

  const auto ids = effective_package_ids(project);
  if (!ids.empty() || !local_packages->empty()) {
    out += "\n[dependencies]\n";
    std::set<std::string> written;
    if (!ids.empty()) {
      packages::RunRegistries own;
      auto set = (registries != nullptr ? *registries : own).set();
      if (!set)
        return std::unexpected(ManifestSetupFailed{
            fmt::format("Could not connect to package registry. Please check your ZEL "
                        "configuration. ({})",
                        set.error())});
      for (const auto& id : ids) {
        if (auto written_one =
                write_dependency(manifest, **set, dev_overrides, keep_installed, id, written);
            !written_one)
          return std::unexpected(std::move(written_one.error()));
      }
    }
    // The map's order is byte-wise already.
    for (const auto& [name, path] : *local_packages) {
      if (written.insert(name).second)
        write_local_package_deps(out, name, path);
    }
  }
  write_runtime_section(out, project);
  if (debug)
    base::log::debug(kSetupTarget, "Generated zel.toml:\n{}", redacted_manifest(out));
  return manifest;
}

} // namespace desktop::projects
