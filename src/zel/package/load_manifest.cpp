#include "zel/package/load_manifest.hpp"

#include "base/fs/read_text_file.hpp"
#include "base/toml/read_error.hpp"

namespace zel::package {

std::expected<PackageManifest, ManifestError> load_manifest(const std::filesystem::path& path,
                                                            std::size_t max_line_bytes) {
  auto text = base::fs::read_text_file(path);
  if (!text) {
    if (text.error().not_found) {
      return std::unexpected(ManifestError{ManifestError::Kind::NotFound, path, {}, {}});
    }
    return std::unexpected(
        ManifestError{ManifestError::Kind::Read, path, std::move(text.error().error), {}});
  }
  auto manifest = read_manifest_text(*text);
  if (!manifest) {
    // The display is rendered against the document text, so it names the line and column.
    return std::unexpected(
        ManifestError{ManifestError::Kind::Parse,
                      path,
                      {},
                      base::toml::render_read_error(manifest.error(), *text, max_line_bytes)});
  }
  return std::move(*manifest);
}

} // namespace zel::package
