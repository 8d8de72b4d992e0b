#include "desktop/houdini/discovery.hpp"

#include <set>
#include <system_error>

#include "base/endpoints/endpoints.hpp"
#include "base/text/lowercase.hpp"
#include "base/text/utf8.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/houdini/install_version.hpp"
#include "desktop/houdini/registry_roots.hpp"
#include "desktop/settings/settings_store.hpp"
#include "platform/host.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

// Debug symbols are separate files only where the host keeps them apart from the binaries.
std::optional<bool> debug_symbols_state(const fs::path& install) {
  if (platform::host().os != platform::OsFamily::Windows)
    return std::nullopt;
  std::error_code ec;
  fs::directory_iterator it(install / "bin", ec);
  if (ec)
    return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      return false;
    const std::string extension = it->path().extension().string();
    if (extension.size() == 4 && base::text::to_lowercase(extension.substr(1)) == "pdb")
      return true;
  }
  return false;
}

std::optional<fs::path> locate_install_root(const fs::path& path) {
  std::error_code ec;
  fs::path folder = path;
  if (!fs::is_directory(path, ec) && path.has_parent_path())
    folder = path.parent_path();
  const fs::path marker =
      folder / "bin" / (std::string("houdini") + std::string(platform::host().executable_suffix));
  if (!fs::is_regular_file(marker, ec))
    return std::nullopt;
  return folder;
}

Platform host_platform() {
  switch (platform::host().os) {
  case platform::OsFamily::Windows: return Platform::Windows;
  case platform::OsFamily::MacOs: return Platform::Macos;
  case platform::OsFamily::Linux: break;
  }
  return Platform::Linux;
}

bool accepted_by_name_filter(const std::string& name) {
  const std::string lower = base::text::to_lowercase(name);
  return lower.starts_with("houdini") || lower.starts_with("hfs");
}

class Discovery {
public:
  void add_candidate(const fs::path& path) {
    auto install = inspect_installation(path);
    if (!install || !seen_.insert(install->path).second)
      return;
    list_.push_back(std::move(*install));
  }

  void scan(const fs::path& folder, bool name_filter) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
      return;
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec)
        break;
      entries.push_back(it->path());
    }
    for (const auto& entry : entries) {
      const std::string name = entry.filename().string();
      if (!base::text::is_valid_utf8(name))
        continue;
      if (name_filter && !accepted_by_name_filter(name))
        continue;
      add_candidate(entry);
    }
  }

  std::vector<HoudiniInstallation> take() { return std::move(list_); }

private:
  std::vector<HoudiniInstallation> list_;
  std::set<std::string> seen_;
};

} // namespace

std::string strip_extended_length_prefix(std::string text) {
  if (text.starts_with("\\\\?\\UNC\\"))
    return "\\\\" + text.substr(8);
  if (text.starts_with("\\\\?\\"))
    return text.substr(4);
  return text;
}

namespace {

fs::path canonical_or_same(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  return ec ? path : canonical;
}

} // namespace

std::string canonical_install_path(const fs::path& path) {
  return strip_extended_length_prefix(base::text::path_to_utf8_lossy(canonical_or_same(path)));
}

std::optional<HoudiniInstallation> inspect_installation(const fs::path& path) {
  const auto root = locate_install_root(path);
  if (!root)
    return std::nullopt;
  const fs::path canonical_path = canonical_or_same(*root);
  const std::string canonical = canonical_install_path(*root);

  std::optional<std::string> folder_version;
  const std::string folder_name = canonical_path.filename().string();
  if (!folder_name.empty() && base::text::is_valid_utf8(folder_name))
    if (auto parsed = parse_version_and_build(folder_name))
      folder_version = std::move(parsed->version);

  const auto version = choose_version(folder_version, read_header_version(canonical_path));
  if (!version)
    return std::nullopt;
  const auto parsed = parse_version_and_build(*version);
  if (!parsed)
    return std::nullopt;
  HoudiniInstallation install;
  install.version = parsed->version;
  install.path = canonical;
  install.build_number = parsed->build;
  install.platform = host_platform();
  install.is_valid = true;
  install.managed = false;
  install.symbols_present = debug_symbols_state(canonical_path);
  return install;
}

std::vector<HoudiniInstallation> discover_in(const DiscoverySources& sources) {
  Discovery discovery;
  discovery.scan(sources.default_root, true);
  if (!sources.user_root.empty())
    discovery.scan(sources.user_root, true);
  for (const auto& folder : sources.search_paths) {
    discovery.add_candidate(fs::path(folder));
    discovery.scan(fs::path(folder), false);
  }
  for (const auto& folder : sources.registry_roots)
    discovery.add_candidate(folder);
  return discovery.take();
}

void mark_managed(std::vector<HoudiniInstallation>& installs,
                  const std::vector<db::ManagedInstallation>& records) {
  for (auto& install : installs)
    for (const auto& record : records)
      if (record.version == install.version)
        install.managed = true;
}

DiscoverySources machine_discovery_sources() {
  DiscoverySources sources;
  sources.default_root = fs::path(base::endpoints::houdini_install_root());
  if (auto user_root = environment::houdini_installs_dir())
    sources.user_root = std::move(*user_root);
  sources.search_paths = settings::read_houdini_search_paths();
  sources.registry_roots = registry_install_roots();
  return sources;
}

std::vector<HoudiniInstallation> discover_houdini_installations() {
  auto installs = discover_in(machine_discovery_sources());
  if (auto db = db::open_db())
    if (auto records = db::list_managed_installations(*db))
      mark_managed(installs, *records);
  return installs;
}

std::expected<HoudiniInstallation, AppError> validate_houdini_installation(std::string_view path) {
  auto canonical = environment::canonical_absolute_path(path);
  if (!canonical)
    return std::unexpected(
        AppError{ErrorCode::InternalError, canonical.error().message(), std::nullopt});
  auto install = inspect_installation(*canonical);
  if (!install)
    return std::unexpected(AppError{
        ErrorCode::HoudiniError,
        "Not a Houdini installation: " + base::text::path_to_utf8_lossy(*canonical), std::nullopt});
  return std::move(*install);
}

} // namespace desktop::houdini
