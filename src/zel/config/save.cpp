#include "zel/config/save.hpp"

#include <system_error>

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "zel/config/config_toml.hpp"

namespace zel::config {
namespace {

base::toml::TomlFileError io_error(std::string op, const std::filesystem::path& path,
                                   std::error_code code) {
  return base::toml::TomlFileError{
      .kind = base::toml::TomlFileError::Kind::Io,
      .io = base::fs::IoOp{std::move(op), path, base::fs::IoError::from_code(code)}};
}

} // namespace

std::expected<void, base::toml::TomlFileError>
atomic_replace_file(const std::filesystem::path& target, std::string bytes) {
  auto written = base::fs::atomic_write_with_step(target, bytes, {.create_parents = false});
  if (!written) {
    const char* op = written.error().step == base::fs::AtomicWriteStep::Commit ? "commit" : "stage";
    return std::unexpected(io_error(op, target, written.error().code));
  }
  return {};
}

std::expected<void, base::toml::TomlFileError> save_config_to(const Config& config,
                                                              const std::filesystem::path& target) {
  const std::filesystem::path parent = target.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec)
      return std::unexpected(io_error("create config parent directory", parent, ec));
  }
  auto document = config_to_toml(config);
  if (!document) {
    return std::unexpected(
        base::toml::TomlFileError{.kind = base::toml::TomlFileError::Kind::Serialize,
                                  .toml_error = document.error().message()});
  }
  if (auto replaced = atomic_replace_file(target, std::move(*document)); !replaced)
    return replaced;
  base::log::info("zel_config", "Saved configuration to {}",
                  base::text::path_to_utf8_lossy(target));
  return {};
}

std::expected<void, base::toml::TomlFileError> save_user_config(const Config& config) {
  return save_config_to(config, config_home_dir() / "config.toml");
}

} // namespace zel::config
