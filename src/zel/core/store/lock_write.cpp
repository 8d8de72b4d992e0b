#include "zel/core/store/lock_write.hpp"

#include <variant>

#include "base/fs/atomic_write.hpp"
#include "base/toml/toml_writer.hpp"
#include "zel/config/path_text.hpp"

namespace zel::core {
namespace {

constexpr std::string_view kNotUtf8 = "a lock file holds UTF-8 text only";

void write_source(base::toml::TomlDocument& document, base::toml::TomlDocument::Handle table,
                  const LockedSource& source) {
  if (const auto* url = std::get_if<LockedUrlSource>(&source)) {
    document.string(table, "type", "url");
    document.string(table, "url", url->url);
    document.string(table, "version", url->version);
    return;
  }
  const auto& path = std::get<LockedPathSource>(source);
  document.string(table, "type", "path");
  document.string(table, "path", config::path_text(path.path).value_or(path.path.string()));
}

} // namespace

std::string project_lock_to_toml(const ProjectLock& lock) {
  base::toml::TomlDocument document{std::string(kNotUtf8)};
  const auto package = document.table({"package"});
  document.string(package, "name", lock.package.name);
  document.string(package, "version", lock.package.version);
  for (const auto& [name, dependency] : lock.dependencies) {
    const auto table = document.table({"dependencies", name});
    document.string(table, "version", dependency.version);
    if (dependency.checksum)
      document.string(table, "checksum", *dependency.checksum);
    write_source(document, document.table({"dependencies", name, "source"}), dependency.source);
  }
  for (const auto& [name, pinned] : lock.python_dependencies)
    document.string(document.table({"python_dependencies", name}), "version", pinned.version);
  if (lock.metadata) {
    const auto metadata = document.table({"metadata"});
    if (lock.metadata->generated_at)
      document.string(metadata, "generated_at", *lock.metadata->generated_at);
    if (lock.metadata->zel_version)
      document.string(metadata, "zel_version", *lock.metadata->zel_version);
    if (lock.metadata->platform)
      document.string(metadata, "platform", *lock.metadata->platform);
  }
  return document.text();
}

std::expected<void, base::fs::IoOp> write_lock_file(const std::filesystem::path& path,
                                                    const ProjectLock& lock) {
  if (auto written = base::fs::atomic_write(path, project_lock_to_toml(lock)); !written)
    return std::unexpected(base::fs::IoOp{"write TOML lock file", path,
                                          base::fs::IoError::from_code(written.error())});
  return {};
}

} // namespace zel::core
