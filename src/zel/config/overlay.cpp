#include "zel/config/overlay.hpp"

#include <limits>

#include "base/codec/codec.hpp"
#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_file_read.hpp"
#include "base/toml/toml_source.hpp"
#include "zel/config/path_text.hpp"

namespace zel::config {

namespace codec = base::codec;
using base::toml::ReadError;

namespace {

// A path is any string, taken as written.
bool read_path(codec::Source& source, std::filesystem::path& out) {
  std::string text;
  if (!codec::expect_kind(source, codec::Kind::String, "path string") || !source.take_string(text))
    return false;
  out = path_from_text(text);
  return true;
}

bool read_optional_path(codec::Source& source, std::optional<std::filesystem::path>& out) {
  return read_path(source, out.emplace());
}

bool read_optional_paths(codec::Source& source,
                         std::optional<std::vector<std::filesystem::path>>& out) {
  if (!codec::expect_kind(source, codec::Kind::Array, "a sequence") || !source.begin_array())
    return false;
  std::vector<std::filesystem::path> paths;
  for (;;) {
    bool more = false;
    if (!source.next_element(more))
      return false;
    if (!more)
      break;
    if (!read_path(source, paths.emplace_back())) {
      source.settle_deferred(codec::Kind::Array);
      return false;
    }
  }
  if (!source.end_array())
    return false;
  out = std::move(paths);
  return true;
}

// A count is an unsigned 64-bit integer, named "usize" in errors. A number that cannot be
// taken as 64 bits (an integer beyond both ranges, described by its 128-bit width, or one that
// overflows) is refused by that name; a fork tries it without disturbing the source.
bool read_optional_count(codec::Source& source, std::optional<std::uint64_t>& out) {
  constexpr std::string_view kExpected = "usize";
  codec::Kind kind;
  if (!source.peek(kind))
    return false;
  if (kind == codec::Kind::Number) {
    codec::Number number;
    if (const auto probe = source.fork(); probe && !probe->take_number(number))
      return source.fail_type(kExpected);
  }
  std::uint64_t count = 0;
  if (!codec::read_unsigned(source, std::numeric_limits<std::uint64_t>::max(), kExpected, count))
    return false;
  out = count;
  return true;
}

template <auto Member> struct member_of;
template <class C, class M, M C::*P> struct member_of<P> {
  using record = C;
  using value = M;
};

// An optional member read by a reader of its own kind (paths and counts).
template <auto Member, auto Read> codec::Field optional_field(std::string_view key) {
  using C = typename member_of<Member>::record;
  codec::Field f;
  f.key = key;
  f.presence = codec::Presence::Optional;
  f.ops.read = [](codec::Source& source, void* record) {
    return Read(source, static_cast<C*>(record)->*Member);
  };
  f.ops.is_none = [](const void* record) {
    return !(static_cast<const C*>(record)->*Member).has_value();
  };
  f.ops.reset = [](void* record) { (static_cast<C*>(record)->*Member).reset(); };
  return f;
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<InstallOverlay>) {
  static const codec::RecordDesc desc = codec::record<InstallOverlay>(
      "InstallOverlay",
      {
          codec::field<&InstallOverlay::path>("path"),
          optional_field<&InstallOverlay::parallel_downloads, read_optional_count>(
              "parallel_downloads"),
      },
      "zel_config");
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<StorageOverlay>) {
  static const codec::RecordDesc desc = codec::record<StorageOverlay>(
      "StorageOverlay",
      {
          optional_field<&StorageOverlay::home_dir, read_optional_path>("home_dir"),
          optional_field<&StorageOverlay::cache_dir, read_optional_path>("cache_dir"),
          optional_field<&StorageOverlay::packages_dir, read_optional_path>("packages_dir"),
          optional_field<&StorageOverlay::registry_cache_dir, read_optional_path>(
              "registry_cache_dir"),
      },
      "zel_config");
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<ProjectsOverlay>) {
  static const codec::RecordDesc desc = codec::record<ProjectsOverlay>(
      "ProjectsOverlay",
      {
          optional_field<&ProjectsOverlay::explicit_paths, read_optional_paths>("explicit_paths"),
          optional_field<&ProjectsOverlay::search_roots, read_optional_paths>("search_roots"),
          optional_field<&ProjectsOverlay::max_search_depth, read_optional_count>(
              "max_search_depth"),
          codec::field<&ProjectsOverlay::ignore_patterns>("ignore_patterns"),
      },
      "zel_config");
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<SigningOverlay>) {
  static const codec::RecordDesc desc = codec::record<SigningOverlay>(
      "SigningOverlay",
      {
          optional_field<&SigningOverlay::key_path, read_optional_path>("key_path"),
      },
      "zel_config");
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<ConfigOverlay>) {
  static const codec::RecordDesc desc =
      codec::record<ConfigOverlay>("ConfigOverlay",
                                   {
                                       codec::field<&ConfigOverlay::install>("install"),
                                       codec::field<&ConfigOverlay::storage>("storage"),
                                       codec::field<&ConfigOverlay::projects>("projects"),
                                       codec::field<&ConfigOverlay::registries>("registries"),
                                       codec::field<&ConfigOverlay::signing>("signing"),
                                   },
                                   "zel_config");
  return desc;
}

std::expected<ConfigOverlay, base::toml::ReadError>
de_config_overlay(const base::toml::TomlValue& root) {
  if (auto overflow = base::toml::find_overflowing_number(root))
    return std::unexpected(std::move(*overflow));
  return base::toml::read_toml<ConfigOverlay>(root);
}

std::expected<ConfigOverlay, base::toml::TomlFileError>
parse_config_overlay(std::string_view text, const std::filesystem::path& path) {
  return base::toml::read_toml_file_text<ConfigOverlay>(text, path, &de_config_overlay);
}

} // namespace zel::config
