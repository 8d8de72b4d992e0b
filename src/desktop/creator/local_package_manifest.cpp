#include "desktop/creator/local_package_manifest.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "base/toml/toml_writer.hpp"
#include "desktop/api/shared_rules.hpp"
#include "desktop/packages/package_manifest.hpp"
#include "platform/fs/file.hpp"

namespace desktop::creator {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::creator::local_packages";

} // namespace

std::string local_package_base_name(std::string_view folder) {
  while (folder.size() > 1 && folder.ends_with('/'))
    folder.remove_suffix(1);
  const std::string name = std::filesystem::path(folder).filename().string();
  if (name.empty() || name == "." || name == ".." || name == "/" ||
      !base::text::is_valid_utf8(name))
    return "package";
  return name;
}

std::string local_package_slug(std::string_view base_name) {
  std::string slug;
  bool pending_separator = false;
  for (const char c : base_name) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool kept = upper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!kept) {
      pending_separator = !slug.empty();
      continue;
    }
    if (pending_separator)
      slug += '-';
    pending_separator = false;
    slug += upper ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return slug.empty() ? "package" : slug;
}

std::string minimal_manifest_text(std::string_view package_path, std::string_view display_name) {
  base::toml::TomlDocument document("the local package's manifest must be UTF-8");
  const auto table = document.table({"package"});
  document.string(table, "path", package_path);
  document.string(table, "name", display_name);
  document.string(table, "version", "0.1.0");
  return document.text();
}

std::expected<std::string, AppError> ensure_local_package_manifest(std::string_view folder) {
  const std::filesystem::path dir(folder);
  auto existing = packages::read_package_manifest_if_present(dir);
  if (!existing)
    return std::unexpected(std::move(existing.error()));
  if (*existing)
    return std::string((*existing)->package.path.text());

  const std::string base_name = local_package_base_name(folder);
  const std::string package_path = "local/" + local_package_slug(base_name);
  if (auto checked = api::parse_package_path_owned(package_path); !checked)
    return std::unexpected(AppError{ErrorCode::InternalError,
                                    fmt::format("Generated invalid package path '{}': {}",
                                                package_path, checked.error().message()),
                                    std::nullopt});
  const std::string display_name = base_name.empty() ? "Local Package" : base_name;
  const std::string text = minimal_manifest_text(package_path, display_name);

  auto write_failed = [&](const std::error_code& error) {
    return AppError{ErrorCode::FilesystemError,
                    fmt::format("Failed to write zel.toml into '{}': {}. The folder may be "
                                "read-only.",
                                folder, error.message()),
                    std::nullopt};
  };
  // Created new: a manifest that appeared meanwhile is never replaced.
  auto file = platform::fs::create_new(dir / "zel.toml");
  if (!file)
    return std::unexpected(write_failed(file.error()));
  if (auto written = platform::fs::write_all(file->get(), text.data(), text.size()); !written)
    return std::unexpected(write_failed(written.error()));
  if (auto closed = platform::fs::close(std::move(*file)); !closed)
    return std::unexpected(write_failed(closed.error()));
  base::log::info(kTarget, "Wrote minimal zel.toml ({}) into local package at {}", package_path,
                  folder);
  return package_path;
}

} // namespace desktop::creator
