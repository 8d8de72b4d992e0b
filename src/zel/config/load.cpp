#include "zel/config/load.hpp"

#include <system_error>

#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "zel/config/merge.hpp"
#include "zel/package/load_manifest.hpp"

namespace zel::config {
namespace {

constexpr std::string_view kTarget = "zel_config";

// Any entry counts, a folder included (its read then fails); a failed query means absent.
bool is_present(const std::filesystem::path& path) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  return !ec;
}

} // namespace

std::expected<ConfigOverlay, base::toml::TomlFileError>
read_config_overlay(const std::filesystem::path& path) {
  auto text = base::fs::read_text_file(path);
  if (!text) {
    return std::unexpected(base::toml::TomlFileError{
        .kind = base::toml::TomlFileError::Kind::Io,
        .io = base::fs::IoOp{"read TOML file", path, std::move(text.error().error)}});
  }
  return parse_config_overlay(*text, path);
}

std::expected<Config, base::toml::TomlFileError> load_config() {
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  if (ec)
    return load_config_for({});
  return load_config_for(current);
}

std::expected<Config, base::toml::TomlFileError>
load_config_for(const std::filesystem::path& project_root) {
  Config config = default_config();

  const std::filesystem::path user_file = config_home_dir() / "config.toml";
  if (is_present(user_file)) {
    base::log::debug(kTarget, "Loading user config from {}",
                     base::text::path_to_utf8_lossy(user_file));
    auto overlay = read_config_overlay(user_file);
    if (!overlay)
      return std::unexpected(std::move(overlay.error()));
    apply_config_overlay(config, *overlay);
  }

  if (!project_root.empty()) {
    const std::filesystem::path project_file = project_root / ".zel" / "config.toml";
    if (is_present(project_file)) {
      const std::string shown = base::text::path_to_utf8_lossy(project_file);
      base::log::debug(kTarget, "Loading project config from {}", shown);
      auto overlay = read_config_overlay(project_file);
      if (!overlay)
        return std::unexpected(std::move(overlay.error()));
      apply_config_overlay(config, *overlay);
      base::log::debug(kTarget, "Loaded project configuration from {}", shown);
    }
  }
  return config;
}

} // namespace zel::config
