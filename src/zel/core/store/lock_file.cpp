#include "zel/core/store/lock_file.hpp"

#include <fmt/format.h>

#include <limits>

#include "base/codec/codec.hpp"
#include "base/codec/describe.hpp"
#include "base/fs/read_text_file.hpp"
#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_file_read.hpp"
#include "base/toml/toml_source.hpp"
#include "zel/config/path_text.hpp"
#include "zel/package/load_manifest.hpp"

namespace zel::core {

namespace codec = base::codec;
using base::toml::ReadError;

namespace {

constexpr std::string_view kModule = "zel_core::lock_file";

// A path is any string, taken exactly as written.
bool read_path(codec::Source& source, std::filesystem::path& out) {
  std::string text;
  if (!codec::expect_kind(source, codec::Kind::String, "path string") || !source.take_string(text))
    return false;
  out = config::path_from_text(text);
  return true;
}

codec::Field path_field(std::string_view key) {
  codec::Field f = std::move(codec::Field{}.described_as<std::string>());
  f.key = key;
  f.ops.read = [](codec::Source& source, void* record) {
    return read_path(source, static_cast<LockedPathSource*>(record)->path);
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    sink.string(config::path_text(static_cast<const LockedPathSource*>(record)->path)
                    .value_or(std::string()));
  };
  return f;
}

// What a look-ahead found where a source's case is named: the `type` entry of a table, or
// the first element of an array.
struct TagProbe {
  bool found = false;
  bool is_string = false;
  std::string text;
  // An integer that fits unsigned 64 bits but not signed ones: a variant index out of range.
  std::optional<codec::Number> index_beyond_i64;
  std::size_t elements_after = 0; // the array form: the values that follow the tag
};

void probe_tag(codec::Source& scan, TagProbe& probe) {
  probe.found = true;
  codec::Kind kind;
  if (!scan.peek(kind))
    return;
  if (kind == codec::Kind::String) {
    probe.is_string = scan.take_string(probe.text);
    return;
  }
  codec::Number number;
  if (kind == codec::Kind::Number && scan.take_number(number) &&
      number.type == codec::Number::Type::Unsigned &&
      number.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    probe.index_beyond_i64 = number;
}

// Looks ahead for the tag of the value `scan` (a fork of the reading source) stands on.
TagProbe look_for_tag(codec::Source& scan, bool is_array) {
  TagProbe probe;
  bool more = false;
  if (is_array) {
    if (!scan.begin_array() || !scan.next_element(more) || !more)
      return probe;
    probe_tag(scan, probe);
    if (!scan.skip())
      return probe;
    while (scan.next_element(more) && more && scan.skip())
      ++probe.elements_after;
    return probe;
  }
  if (!scan.begin_object())
    return probe;
  std::string_view key;
  while (scan.next_key(key, more) && more) {
    if (key == "type") {
      probe_tag(scan, probe);
      return probe;
    }
    if (!scan.skip())
      return probe;
  }
  return probe;
}

// The case a tag names, if any.
std::optional<std::size_t> tag_case(const TagProbe& tag) {
  if (!tag.is_string)
    return std::nullopt;
  const auto& names = describe(codec::Tag<LockedSource>{}).names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == tag.text)
      return i;
  }
  return std::nullopt;
}

// Refuses the tag the source stands on. An integer that fits unsigned 64 bits but not signed
// ones names a variant index out of range, which is a bad value rather than a bad kind.
bool fail_tag(codec::Source& source, const TagProbe& tag) {
  if (tag.is_string) {
    std::string text;
    return source.take_string(text) &&
           source.fail(codec::unknown_variant(text, describe(codec::Tag<LockedSource>{}).names));
  }
  if (tag.index_beyond_i64) {
    codec::Number number;
    return source.take_number(number) &&
           source.fail(codec::invalid_value(number.found(), "variant index 0 <= i < 2"));
  }
  return source.fail_type("variant identifier");
}

// Steps onto the tag of a table or an array, so that the error names its key, and refuses it.
bool fail_at_tag(codec::Source& source, bool is_array, const TagProbe& tag) {
  bool more = false;
  if (is_array)
    return source.begin_array() && source.next_element(more) && fail_tag(source, tag);
  if (!source.begin_object())
    return false;
  for (;;) {
    std::string_view key;
    if (!source.next_key(key, more) || !more)
      return false;
    if (key == "type")
      return fail_tag(source, tag);
    if (!source.skip())
      return false;
  }
}

const codec::RecordDesc& case_record(std::size_t index) {
  return index == 0 ? describe(codec::Tag<LockedUrlSource>{})
                    : describe(codec::Tag<LockedPathSource>{});
}

void* emplace_case(LockedSource& out, std::size_t index) {
  if (index == 0)
    return &out.emplace<LockedUrlSource>();
  return &out.emplace<LockedPathSource>();
}

// The array form: the tag, then the case's members in order.
bool read_source_array(codec::Source& source, const codec::RecordDesc& record, void* target,
                       std::size_t rest) {
  if (!source.begin_array())
    return false;
  if (rest > record.fields.size()) {
    const std::size_t wanted = record.fields.size();
    return source.fail(codec::invalid_length(
        rest, fmt::format("{} element{} in sequence", wanted, wanted == 1 ? "" : "s")));
  }
  bool more = false;
  if (!source.next_element(more) || !source.skip())
    return false;
  std::size_t position = 0;
  for (const codec::Field& field : record.fields) {
    if (!source.next_element(more))
      return false;
    if (!more) {
      if (!source.end_array())
        return false;
      return source.fail(codec::invalid_length(position, record.array_expecting));
    }
    if (!field.ops.read(source, target))
      return false;
    ++position;
  }
  return source.end_array();
}

// Reads the value under a dependency's `source` key: a table (or its array form) whose
// `type` entry picks the case, wherever it stands. The tag is found by a look-ahead on a fork
// and the case is then read in place rather than set aside, so that every error keeps the keys
// that lead to it.
bool de_locked_source(codec::Source& source, LockedSource& out) {
  codec::Kind kind;
  if (!source.peek(kind))
    return false;
  if (kind != codec::Kind::Array && kind != codec::Kind::Object)
    return source.fail_type("internally tagged enum LockedSource");
  const auto scan = source.fork();
  if (!scan)
    return codec::read_into(source, out);
  // A date-time reads as a table without a `type` key.
  const bool is_array = kind == codec::Kind::Array;
  const TagProbe tag = look_for_tag(*scan, is_array);
  if (!tag.found) {
    // Entered, so that the error stands on the value and names its key.
    const bool entered = is_array ? source.begin_array() : source.begin_object();
    return entered && source.fail(codec::missing_field("type"));
  }
  const std::optional<std::size_t> index = tag_case(tag);
  if (!index)
    return fail_at_tag(source, is_array, tag);
  const codec::RecordDesc& record = case_record(*index);
  void* target = emplace_case(out, *index);
  if (is_array)
    return read_source_array(source, record, target, tag.elements_after);
  return codec::read_record_except(source, record, target, "type");
}

codec::Field source_field() {
  codec::Field f = codec::field<&LockedDependency::source>("source");
  f.ops.read = [](codec::Source& source, void* record) {
    return de_locked_source(source, static_cast<LockedDependency*>(record)->source);
  };
  return f;
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<LockPackageInfo>) {
  static const codec::RecordDesc desc =
      codec::record<LockPackageInfo>("LockPackageInfo",
                                     {
                                         codec::field<&LockPackageInfo::name>("name"),
                                         codec::field<&LockPackageInfo::version>("version"),
                                     },
                                     kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<LockedUrlSource>) {
  static const codec::RecordDesc desc =
      codec::variant_record<LockedUrlSource>("LockedSource", "Url", "LockedUrlSource",
                                             {
                                                 codec::field<&LockedUrlSource::url>("url"),
                                                 codec::field<&LockedUrlSource::version>("version"),
                                             });
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<LockedPathSource>) {
  static const codec::RecordDesc desc = codec::variant_record<LockedPathSource>(
      "LockedSource", "Path", "LockedPathSource", {path_field("path")});
  return desc;
}

const codec::UnionDesc& describe(codec::Tag<LockedSource>) {
  static const codec::UnionDesc desc =
      codec::union_of<LockedSource>("LockedSource", codec::UnionRepr::InternallyTagged, "type",
                                    {{"url", ""}, {"path", ""}}, kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<LockedDependency>) {
  static const codec::RecordDesc desc =
      codec::record<LockedDependency>("LockedDependency",
                                      {
                                          codec::field<&LockedDependency::version>("version"),
                                          codec::field<&LockedDependency::checksum>("checksum"),
                                          source_field(),
                                      },
                                      kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<LockedPythonDependency>) {
  static const codec::RecordDesc desc = codec::record<LockedPythonDependency>(
      "LockedPythonDependency", {codec::field<&LockedPythonDependency::version>("version")},
      kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<LockMetadata>) {
  static const codec::RecordDesc desc =
      codec::record<LockMetadata>("LockMetadata",
                                  {
                                      codec::field<&LockMetadata::generated_at>("generated_at"),
                                      codec::field<&LockMetadata::zel_version>("zel_version"),
                                      codec::field<&LockMetadata::platform>("platform"),
                                  },
                                  kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<ProjectLock>) {
  static const codec::RecordDesc desc = codec::record<ProjectLock>(
      "ProjectLock",
      {
          codec::field<&ProjectLock::package>("package"),
          codec::field<&ProjectLock::dependencies>("dependencies").defaulted(),
          codec::field<&ProjectLock::python_dependencies>("python_dependencies").defaulted(),
          codec::field<&ProjectLock::metadata>("metadata"),
      },
      kModule);
  return desc;
}

std::expected<ProjectLock, base::toml::ReadError>
deserialize_project_lock(const base::toml::TomlValue& root) {
  if (auto overflow = base::toml::find_overflowing_number(root))
    return std::unexpected(std::move(*overflow));
  return base::toml::read_toml<ProjectLock>(root);
}

std::expected<ProjectLock, base::toml::TomlFileError>
parse_project_lock(std::string_view text, const std::filesystem::path& path) {
  return base::toml::read_toml_file_text<ProjectLock>(text, path, &deserialize_project_lock);
}

std::expected<ProjectLock, LockError> read_lock_file(const std::filesystem::path& path) {
  auto text = base::fs::read_text_file(path);
  if (!text) {
    return std::unexpected(LockError{base::toml::TomlFileError{
        .kind = base::toml::TomlFileError::Kind::Io,
        .io = base::fs::IoOp{"read TOML lock file", path, std::move(text.error().error)}}});
  }
  auto lock = parse_project_lock(*text, path);
  if (!lock)
    return std::unexpected(LockError{std::move(lock.error())});
  return std::move(*lock);
}

} // namespace zel::core
