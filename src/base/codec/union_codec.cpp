// Reading and writing unions: untagged shapes tried in order on a set-aside value, and
// internally tagged records whose tag is checked in place.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/codec/codec.hpp"
#include "base/codec/json_value_source.hpp"

namespace base::codec {

// ---- Unions --------------------------------------------------------------------------------

namespace {

bool read_untagged(Source& source, const UnionDesc& desc, void* value) {
  std::unique_ptr<Buffered> buffered = source.buffer_next();
  if (!buffered)
    return false;
  for (std::size_t i = 0; i < desc.variants.size(); ++i) {
    // Each shape reads the value again from its start, into a fresh alternative.
    std::unique_ptr<Source> attempt = buffered->open();
    if (desc.variants[i].record) {
      // A shape with named fields takes the object form only.
      Kind kind;
      if (!attempt->peek(kind) || kind != Kind::Object)
        continue;
    }
    if (desc.variants[i].read(*attempt, desc.ops.emplace(value, i)))
      return true;
  }
  return source.fail_deferred(untagged_mismatch(desc.name));
}

const UnionVariant* find_union_variant(const UnionDesc& desc, std::string_view name,
                                       std::size_t& index) {
  for (std::size_t i = 0; i < desc.variants.size(); ++i) {
    if (desc.variants[i].name == name) {
      index = i;
      return &desc.variants[i];
    }
  }
  return nullptr;
}

// The tag value: a string naming one of the variants.
bool read_tag(Source& source, const UnionDesc& desc, std::size_t& index) {
  Kind kind;
  if (!source.peek(kind))
    return false;
  if (kind != Kind::String)
    return source.fail_type("variant identifier");
  std::string name;
  if (!source.take_string(name))
    return false;
  if (!find_union_variant(desc, name, index))
    return source.fail(unknown_variant(name, desc.names));
  return true;
}

// Reads a variant's record from the object again, with the tag key set aside.
bool read_tagged_body(Source& source, const Buffered& buffered, const UnionDesc& desc,
                      std::size_t index, void* value) {
  std::unique_ptr<Source> body = buffered.open();
  const RecordDesc& record = desc.variants[index].record();
  void* target = desc.ops.emplace(value, index);
  if (read_record_except(*body, record, target, desc.tag))
    return true;
  return source.fail_deferred(body->error().text);
}

bool read_internally_tagged(Source& source, const UnionDesc& desc, void* value) {
  Kind kind;
  if (!source.peek(kind))
    return false;
  if (kind != Kind::Object && kind != Kind::Array)
    return source.fail_type("internally tagged enum " + std::string(desc.name));
  // The value is walked once in document order, so that a bad tag is reported before a later
  // fault, then set aside for the variant's reading. Sources that cannot fork set it aside first.
  std::unique_ptr<Buffered> buffered;
  std::unique_ptr<Source> scan = source.fork();
  const bool forked = scan != nullptr;
  if (!forked) {
    buffered = source.buffer_next();
    if (!buffered)
      return false;
    scan = buffered->open();
  }
  auto take_over = [&] { return source.adopt(scan->error()); };
  std::size_t index = 0;
  const RecordDesc* record = nullptr;
  nlohmann::json rest = nlohmann::json::array();
  if (kind == Kind::Object) {
    bool found = false;
    if (!scan->begin_object())
      return take_over();
    for (;;) {
      bool more = false;
      std::string_view key;
      if (!scan->next_key(key, more))
        return take_over();
      if (!more)
        break;
      if (key == desc.tag) {
        if (found) {
          scan->fail_deferred(duplicate_field(desc.tag));
          scan->settle_deferred(Kind::Object);
          return take_over();
        }
        found = true;
        if (!read_tag(*scan, desc, index))
          return take_over();
        continue;
      }
      nlohmann::json ignored;
      if (!(forked ? scan->take_any(ignored) : scan->skip()))
        return take_over();
    }
    if (!scan->end_object())
      return take_over();
    if (!found) {
      scan->fail(missing_field(desc.tag));
      return take_over();
    }
  } else {
    // The array form: the tag, then the variant's values in order.
    if (!scan->begin_array())
      return take_over();
    bool more = false;
    if (!scan->next_element(more))
      return take_over();
    if (!more) {
      if (scan->end_array())
        scan->fail(missing_field(desc.tag));
      return take_over();
    }
    if (!read_tag(*scan, desc, index))
      return take_over();
    for (;;) {
      if (!scan->next_element(more))
        return take_over();
      if (!more)
        break;
      if (!scan->take_any(rest.emplace_back()))
        return take_over();
    }
    if (!scan->end_array())
      return take_over();
  }
  if (!buffered) {
    buffered = source.buffer_next();
    if (!buffered)
      return false;
  }
  record = &desc.variants[index].record();
  if (kind == Kind::Object)
    return read_tagged_body(source, *buffered, desc, index, value);
  std::size_t wanted = 0;
  for (const Field& f : record->fields)
    wanted += f.skip ? 0 : 1;
  if (rest.size() > wanted) {
    return source.fail_deferred(invalid_length(
        rest.size(), fmt::format("{} element{} in sequence", wanted, wanted == 1 ? "" : "s")));
  }
  JsonValueSource body(rest);
  if (read_record(body, *record, desc.ops.emplace(value, index)))
    return true;
  return source.fail_deferred(body.error().text);
}

} // namespace

bool read_union(Source& source, const UnionDesc& desc, void* value) {
  if (desc.repr == UnionRepr::Untagged)
    return read_untagged(source, desc, value);
  return read_internally_tagged(source, desc, value);
}

void write_union(Sink& sink, const UnionDesc& desc, const void* value) {
  std::size_t i = desc.ops.index(value);
  if (i >= desc.variants.size()) {
    sink.null();
    return;
  }
  const void* inner = desc.ops.get(value, i);
  if (desc.repr == UnionRepr::Untagged) {
    desc.variants[i].write(sink, inner);
    return;
  }
  const RecordDesc& rec = desc.variants[i].record();
  sink.begin_object();
  sink.key(desc.tag);
  sink.string(desc.variants[i].name);
  write_record_fields(sink, rec, inner);
  sink.end_object();
}

} // namespace base::codec
