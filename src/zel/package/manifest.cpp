#include "zel/package/manifest.hpp"

#include <array>

#include "zel/package/toml_describe.hpp"
#include "zel/package/toml_read.hpp"

namespace zel::package {
namespace {

constexpr std::array<std::string_view, 9> kManifestKeys = {
    "package", "compat",  "stage",     "registries", "dependencies", "python_dependencies",
    "runtime", "scripts", "operators",
};
constexpr RecordShape kManifestShape{"PackageManifest", kManifestKeys, 1};

enum Field : std::size_t { kPackage = 0, kCompat = 1 };

} // namespace

std::expected<std::size_t, ReadError> recognise_package_manifest_key(std::string_view key) {
  for (std::size_t i = 0; i < kManifestKeys.size(); ++i) {
    if (kManifestKeys[i] == key)
      return i + 1;
  }
  return std::unexpected(ReadError{
      unknown_field(key, "one of `package`, `compat`, `stage`, `registries`, `dependencies`, "
                         "`python_dependencies`, `runtime`, `scripts`, `operators`"),
      {},
      {}});
}

std::expected<PackageManifest, ReadError> de_package_manifest(const TomlValue& root) {
  std::optional<PackageInfo> package;
  CompatConfig compat;
  auto read =
      read_record(root, kManifestShape,
                  [&](std::size_t field, const TomlValue& value) -> std::expected<void, ReadError> {
                    switch (field) {
                    case kPackage: {
                      auto info = de_package_info(value);
                      if (!info)
                        return std::unexpected(std::move(info.error()));
                      package = std::move(*info);
                      return {};
                    }
                    case kCompat: {
                      auto config = de_compat_config(value);
                      if (!config)
                        return std::unexpected(std::move(config.error()));
                      compat = std::move(*config);
                      return {};
                    }
                    default:
                      // The other sections' readers are not built yet; their keys are known and
                      // left unread.
                      return {};
                    }
                  });
  if (!read)
    return std::unexpected(std::move(read.error()));
  return PackageManifest{std::move(*package), std::move(compat)};
}

std::expected<PackageManifest, ReadError> read_manifest_text(std::string_view text) {
  auto root = parse_toml(text);
  if (!root)
    return std::unexpected(std::move(root.error()));
  return de_package_manifest(*root);
}

} // namespace zel::package
