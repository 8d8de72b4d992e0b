#include "base/toml/buffered_read.hpp"

#include "base/toml/toml_read.hpp"
#include "base/toml/toml_source.hpp"

namespace base::toml {

namespace codec = base::codec;

bool holds_datetime(const codec::Buffered& buffered) {
  if (const TomlValue* value = set_aside_toml_value(buffered)) {
    const TomlKind kind = value->kind();
    return kind == TomlKind::DateTime || (kind == TomlKind::Table && value->size() == 1 &&
                                          (*value->entries().begin()).key() == kDatetimeMarker);
  }
  const auto probe = buffered.open();
  codec::Kind kind;
  std::string_view key;
  bool more = false;
  if (!probe->peek(kind) || kind != codec::Kind::Object || !probe->begin_object() ||
      !probe->next_key(key, more) || !more || key != kDatetimeMarker || !probe->skip())
    return false;
  return probe->next_key(key, more) && !more;
}

bool surely_not_string(const codec::Buffered& buffered) {
  const TomlValue* value = set_aside_toml_value(buffered);
  return value != nullptr && value->kind() != TomlKind::String;
}

bool lacks_required_key(const codec::Buffered& buffered, const codec::RecordDesc& desc) {
  const TomlValue* value = set_aside_toml_value(buffered);
  if (value == nullptr || value->kind() != TomlKind::Table)
    return false;
  for (const codec::Field& field : desc.fields) {
    // A flattened record's keys stand beside these: its needs are left to the reading.
    if (field.flatten)
      return false;
    if (field.skip || field.presence != codec::Presence::Required)
      continue;
    bool present = value->find(field.key).has_value();
    for (std::size_t a = 0; !present && a < field.aliases.size(); ++a)
      present = value->find(field.aliases[a]).has_value();
    if (!present)
      return true;
  }
  return false;
}

} // namespace base::toml
