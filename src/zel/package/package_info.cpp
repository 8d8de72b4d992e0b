#include "zel/package/package_info.hpp"

#include <array>

#include "zel/package/toml_describe.hpp"
#include "zel/package/toml_read.hpp"

namespace zel::package {
namespace {

constexpr std::array<std::string_view, 12> kPackageKeys = {
    "path",   "name",     "version",    "description",   "authors",  "license",
    "readme", "homepage", "repository", "documentation", "keywords", "categories",
};
constexpr RecordShape kPackageShape{"PackageInfo", kPackageKeys, 3};

constexpr std::array<std::string_view, 2> kCompatKeys = {"houdini", "platforms"};
constexpr RecordShape kCompatShape{"CompatConfig", kCompatKeys, 0};

template <typename T>
std::expected<void, ReadError> assign(T& field, std::expected<T, ReadError> read) {
  if (!read)
    return std::unexpected(std::move(read.error()));
  field = std::move(*read);
  return {};
}

template <typename T>
std::expected<void, ReadError> assign(std::optional<T>& field, std::expected<T, ReadError> read) {
  if (!read)
    return std::unexpected(std::move(read.error()));
  field = std::move(*read);
  return {};
}

std::expected<PackagePath, ReadError> read_path(const TomlValue& value) {
  auto text = toml_deserialize_string(value);
  if (!text)
    return std::unexpected(std::move(text.error()));
  auto path = parse_package_path(std::move(*text));
  if (!path)
    return std::unexpected(ReadError{path.error().message(), value.span, {}});
  return std::move(*path);
}

std::expected<HoudiniRange, ReadError> read_houdini(const TomlValue& value) {
  auto text = toml_deserialize_string(value);
  if (!text)
    return std::unexpected(std::move(text.error()));
  auto range = parse_houdini_range(std::move(*text));
  if (!range)
    return std::unexpected(std::move(condition_error_to_de(range.error()).at(value.span)));
  return std::move(*range);
}

std::expected<std::vector<PackagePlatform>, ReadError> read_platforms(const TomlValue& value) {
  if (value.kind != TomlKind::Array) {
    return std::unexpected(std::move(invalid_type(value, "a sequence").at(value.span)));
  }
  std::vector<PackagePlatform> out;
  out.reserve(value.items.size());
  for (const auto& item : value.items) {
    auto text = toml_deserialize_string(item);
    if (!text)
      return std::unexpected(std::move(text.error()));
    auto platform = parse_platform(*text);
    // An unknown identifier points at the whole list, a wrongly typed element at itself.
    if (!platform)
      return std::unexpected(ReadError{std::move(platform.error()), value.span, {}});
    out.push_back(*platform);
  }
  return out;
}

} // namespace

std::expected<PackageInfo, ReadError> de_package_info(const TomlValue& value) {
  // Everything but the path, which has no empty value; it joins the record at the end.
  struct Draft {
    std::string name, version;
    std::optional<std::string> description, license, readme, homepage, repository, documentation;
    std::vector<std::string> authors, keywords, categories;
  } info;
  std::optional<PackagePath> path;
  auto read = read_record(value, kPackageShape, [&](std::size_t field, const TomlValue& v) {
    switch (field) {
    case 0: return assign(path, read_path(v));
    case 1: return assign(info.name, toml_deserialize_string(v));
    case 2: return assign(info.version, toml_deserialize_string(v));
    case 3: return assign(info.description, toml_deserialize_string(v));
    case 4: return assign(info.authors, toml_deserialize_string_vec(v));
    case 5: return assign(info.license, toml_deserialize_string(v));
    case 6: return assign(info.readme, toml_deserialize_string(v));
    case 7: return assign(info.homepage, toml_deserialize_string(v));
    case 8: return assign(info.repository, toml_deserialize_string(v));
    case 9: return assign(info.documentation, toml_deserialize_string(v));
    case 10: return assign(info.keywords, toml_deserialize_string_vec(v));
    default: return assign(info.categories, toml_deserialize_string_vec(v));
    }
  });
  if (!read)
    return std::unexpected(std::move(read.error()));
  return PackageInfo{std::move(*path),           std::move(info.name),
                     std::move(info.version),    std::move(info.description),
                     std::move(info.authors),    std::move(info.license),
                     std::move(info.readme),     std::move(info.homepage),
                     std::move(info.repository), std::move(info.documentation),
                     std::move(info.keywords),   std::move(info.categories)};
}

std::expected<CompatConfig, ReadError> de_compat_config(const TomlValue& value) {
  CompatConfig compat;
  auto read = read_record(value, kCompatShape, [&](std::size_t field, const TomlValue& v) {
    if (field == 0)
      return assign(compat.houdini, read_houdini(v));
    return assign(compat.platforms, read_platforms(v));
  });
  if (!read)
    return std::unexpected(std::move(read.error()));
  return compat;
}

std::optional<std::string> manifest_houdini_lower_bound(const CompatConfig& compat) {
  if (!compat.houdini)
    return std::nullopt;
  return compat_houdini_lower_bound(*compat.houdini);
}

} // namespace zel::package
