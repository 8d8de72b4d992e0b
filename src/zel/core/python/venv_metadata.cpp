#include "zel/core/python/venv_metadata.hpp"

#include "base/codec/json.hpp"
#include "base/text/utf8.hpp"

#include <algorithm>

namespace zel::core {
namespace {

using base::codec::Field;
using base::codec::Sink;
using base::codec::Source;
using std::chrono::sys_seconds;

bool read_seconds(Source& source, sys_seconds& out) {
  std::int64_t seconds = 0;
  if (!base::codec::read_into(source, seconds))
    return false;
  out = sys_seconds(std::chrono::seconds(seconds));
  return true;
}

// The file never holds a time before 1970.
void write_seconds(Sink& sink, sys_seconds time) {
  sink.signed_integer(std::max<std::int64_t>(0, time.time_since_epoch().count()));
}

Field created_at_field() {
  Field f;
  f.key = "created_at";
  f.ops.read = [](Source& s, void* o) {
    return read_seconds(s, static_cast<VenvMetadata*>(o)->created_at);
  };
  f.ops.write = [](Sink& s, const void* o) {
    write_seconds(s, static_cast<const VenvMetadata*>(o)->created_at);
  };
  return std::move(f).described_as<std::int64_t>();
}

Field last_used_field() {
  Field f;
  f.key = "last_used";
  f.presence = base::codec::Presence::Optional;
  f.ops.read = [](Source& s, void* o) {
    auto& last_used = static_cast<VenvMetadata*>(o)->last_used;
    bool is_null = false;
    if (!base::codec::take_if_null(s, is_null))
      return false;
    if (is_null) {
      last_used.reset();
      return true;
    }
    return read_seconds(s, last_used.emplace());
  };
  f.ops.write = [](Sink& s, const void* o) {
    const auto& last_used = static_cast<const VenvMetadata*>(o)->last_used;
    if (last_used)
      write_seconds(s, *last_used);
    else
      s.null();
  };
  f.ops.is_none = [](const void* o) {
    return !static_cast<const VenvMetadata*>(o)->last_used.has_value();
  };
  f.ops.reset = [](void* o) { static_cast<VenvMetadata*>(o)->last_used.reset(); };
  return std::move(f).described_as<std::optional<std::int64_t>>();
}

bool all_utf8(const VenvMetadata& metadata) {
  if (!base::text::is_valid_utf8(metadata.hash) || !base::text::is_valid_utf8(metadata.path))
    return false;
  for (const auto& [name, version] : metadata.dependency_set.packages)
    if (!base::text::is_valid_utf8(name) || !base::text::is_valid_utf8(version))
      return false;
  return std::all_of(metadata.used_by_packages.begin(), metadata.used_by_packages.end(),
                     [](const std::string& id) { return base::text::is_valid_utf8(id); });
}

} // namespace

const base::codec::RecordDesc& describe(base::codec::Tag<VenvMetadata>) {
  using base::codec::field;
  static const base::codec::RecordDesc desc = base::codec::record<VenvMetadata>(
      "VenvMetadata",
      {
          field<&VenvMetadata::hash>("hash"),
          field<&VenvMetadata::dependency_set>("dependency_set"),
          created_at_field(),
          last_used_field(),
          field<&VenvMetadata::used_by_packages>("used_by_packages"),
          field<&VenvMetadata::path>("path"),
      },
      "zel_core::python::venv");
  return desc;
}

VenvMetadata new_venv_metadata(const std::filesystem::path& folder,
                               const ResolvedDependencySet& set, std::chrono::sys_seconds now) {
  return {dependency_set_hash(set), set, now, now, {}, folder.string()};
}

std::expected<VenvMetadata, base::codec::ReadError> read_venv_metadata(std::string_view json) {
  return base::codec::read_json<VenvMetadata>(json);
}

std::expected<std::string, std::string> write_venv_metadata(const VenvMetadata& metadata) {
  if (!all_utf8(metadata))
    return std::unexpected("invalid UTF-8 in a text of the record");
  return base::codec::write_pretty(metadata);
}

} // namespace zel::core
