#include "zel/config/merge.hpp"

namespace zel::config {
namespace {

template <class T> void replace_if_set(T& target, const std::optional<T>& value) {
  if (value)
    target = *value;
}

} // namespace

void apply_config_overlay(Config& config, const ConfigOverlay& overlay) {
  if (const auto& install = overlay.install) {
    replace_if_set(config.install.path, install->path);
    replace_if_set(config.install.parallel_downloads, install->parallel_downloads);
  }
  if (const auto& storage = overlay.storage) {
    StorageConfig& out = config.storage;
    if (storage->home_dir) {
      out.home_dir = *storage->home_dir;
      out.cache_dir = out.home_dir / "cache";
      out.packages_dir = out.home_dir / "packages";
      out.registry_cache_dir = out.home_dir / "registry";
    }
    replace_if_set(out.cache_dir, storage->cache_dir);
    replace_if_set(out.packages_dir, storage->packages_dir);
    replace_if_set(out.registry_cache_dir, storage->registry_cache_dir);
  }
  if (const auto& projects = overlay.projects) {
    replace_if_set(config.projects.explicit_paths, projects->explicit_paths);
    replace_if_set(config.projects.search_roots, projects->search_roots);
    replace_if_set(config.projects.max_search_depth, projects->max_search_depth);
    replace_if_set(config.projects.ignore_patterns, projects->ignore_patterns);
  }
  replace_if_set(config.registries, overlay.registries);
  // A file can set the signing key but never unset one an earlier file gave.
  if (overlay.signing && overlay.signing->key_path)
    config.signing.key_path = overlay.signing->key_path;
}

} // namespace zel::config
