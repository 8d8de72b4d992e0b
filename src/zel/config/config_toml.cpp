#include "zel/config/config_toml.hpp"

#include "base/toml/toml_writer.hpp"
#include "zel/config/path_text.hpp"

namespace zel::config {
namespace {

std::string_view registry_type_text(RegistryType type) {
  return type == RegistryType::Git ? "git" : "api";
}

} // namespace

std::expected<std::string, PathNotUtf8> config_to_toml(const Config& config) {
  // Paths are the only values that may have no text form; they are settled first.
  const auto texts_of = [](const std::vector<std::filesystem::path>& paths)
      -> std::optional<std::vector<std::string>> {
    std::vector<std::string> texts;
    for (const auto& path : paths) {
      auto text = path_text(path);
      if (!text)
        return std::nullopt;
      texts.push_back(std::move(*text));
    }
    return texts;
  };
  const StorageConfig& storage = config.storage;
  const auto home_dir = path_text(storage.home_dir);
  const auto cache_dir = path_text(storage.cache_dir);
  const auto packages_dir = path_text(storage.packages_dir);
  const auto registry_cache_dir = path_text(storage.registry_cache_dir);
  const auto explicit_paths = texts_of(config.projects.explicit_paths);
  const auto search_roots = texts_of(config.projects.search_roots);
  std::optional<std::string> key_path;
  if (config.signing.key_path) {
    key_path = path_text(*config.signing.key_path);
    if (!key_path)
      return std::unexpected(PathNotUtf8{});
  }
  if (!home_dir || !cache_dir || !packages_dir || !registry_cache_dir || !explicit_paths ||
      !search_roots) {
    return std::unexpected(PathNotUtf8{});
  }

  // Texts of a configuration come from TOML files or from the program, so they are UTF-8.
  base::toml::TomlDocument doc("configuration text that is not UTF-8");
  // Windows paths hold backslashes: single quotes keep them readable.
  doc.set_string_form(base::toml::StringForm::Unescaped);
  // A top-level key must come before any table, and a list of tables has no empty form.
  if (config.registries.empty())
    doc.strings(doc.table({}), "registries", {});

  const auto install = doc.table({"install"});
  doc.string(install, "path", config.install.path);
  doc.integer(install, "parallel_downloads", config.install.parallel_downloads);

  const auto storage_table = doc.table({"storage"});
  doc.string(storage_table, "home_dir", *home_dir);
  doc.string(storage_table, "cache_dir", *cache_dir);
  doc.string(storage_table, "packages_dir", *packages_dir);
  doc.string(storage_table, "registry_cache_dir", *registry_cache_dir);

  const auto projects = doc.table({"projects"});
  doc.strings(projects, "explicit_paths", *explicit_paths);
  doc.strings(projects, "search_roots", *search_roots);
  doc.integer(projects, "max_search_depth", config.projects.max_search_depth);
  doc.strings(projects, "ignore_patterns", config.projects.ignore_patterns);

  for (const RegistrySourceConfig& registry : config.registries) {
    const auto entry = doc.array_element({"registries"});
    doc.string(entry, "name", registry.name);
    doc.string(entry, "url", registry.url);
    doc.string(entry, "type", registry_type_text(registry.type));
  }

  const auto signing = doc.table({"signing"});
  if (key_path)
    doc.string(signing, "key_path", *key_path);
  return doc.text();
}

} // namespace zel::config
