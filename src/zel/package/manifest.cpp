#include "zel/package/manifest.hpp"

#include "base/codec/codec.hpp"
#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_source.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

// A section whose value has a reader and a writer of its own; absent, it keeps its default.
template <auto Member, auto Read, auto Write> codec::Field section(std::string_view key) {
  codec::Field f;
  f.key = key;
  f.presence = codec::Presence::Defaulted;
  f.ops.read = [](codec::Source& source, void* record) {
    return Read(source, static_cast<PackageManifest*>(record)->*Member);
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    Write(sink, static_cast<const PackageManifest*>(record)->*Member);
  };
  return f;
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<PackageManifest>) {
  static const codec::RecordDesc desc =
      codec::record<PackageManifest>(
          "PackageManifest",
          {
              codec::field<&PackageManifest::package>("package"),
              codec::field<&PackageManifest::compat>("compat").defaulted(),
              codec::field<&PackageManifest::stage>("stage").defaulted(),
              codec::field<&PackageManifest::registries>("registries").defaulted(),
              section<&PackageManifest::dependencies, read_dependencies, write_dependencies>(
                  "dependencies"),
              section<&PackageManifest::python_dependencies, read_python_dependencies,
                      write_python_dependencies>("python_dependencies"),
              section<&PackageManifest::runtime, read_runtime, write_runtime>("runtime"),
              section<&PackageManifest::scripts, read_scripts, write_scripts>("scripts"),
              codec::field<&PackageManifest::operators>("operators").defaulted(),
          },
          "zel_package::manifest")
          .rejecting_unknown_keys();
  return desc;
}

std::expected<PackageManifest, base::toml::ReadError>
de_package_manifest(const base::toml::TomlValue& root) {
  // The required package section always replaces this one, or the read fails.
  return base::toml::read_toml(
      root, PackageManifest{PackageInfo{*parse_package_path("blank/blank")}, {}});
}

std::expected<PackageManifest, base::toml::ReadError> read_manifest_text(std::string_view text) {
  if (auto manifest = base::toml::read_toml_fast(text, &de_package_manifest))
    return std::move(*manifest);
  auto root = base::toml::parse_toml_borrowing(text);
  if (!root)
    return std::unexpected(std::move(root.error()));
  return de_package_manifest(*root);
}

} // namespace zel::package
