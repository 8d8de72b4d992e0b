#include "base/toml/toml_value.hpp"

#include <sstream>

#include "base/toml/toml_tree_state.hpp"

namespace base::toml {

namespace {

std::string datetime_notation(const ::toml::node& node) {
  std::ostringstream stream;
  if (auto* d = node.as_date())
    stream << d->get();
  if (auto* t = node.as_time())
    stream << t->get();
  if (auto* dt = node.as_date_time())
    stream << dt->get();
  return std::move(stream).str();
}

} // namespace

TomlKind TomlValue::kind() const {
  if (datetime_text_)
    return TomlKind::String;
  switch (node_->type()) {
  case ::toml::node_type::string: return TomlKind::String;
  case ::toml::node_type::integer: return TomlKind::Integer;
  case ::toml::node_type::floating_point: return TomlKind::Float;
  case ::toml::node_type::boolean: return TomlKind::Boolean;
  case ::toml::node_type::date:
  case ::toml::node_type::time:
  case ::toml::node_type::date_time: return TomlKind::DateTime;
  case ::toml::node_type::array: return TomlKind::Array;
  case ::toml::node_type::table:
  case ::toml::node_type::none: break;
  }
  return TomlKind::Table;
}

Span TomlValue::span() const {
  return tree_->span_of(*node_);
}

std::string TomlValue::text() const {
  if (auto* s = node_->as_string())
    return s->get();
  if (node_->is_date() || node_->is_time() || node_->is_date_time())
    return datetime_notation(*node_);
  if (const WideLiteral* wide = tree_->wide_literal(*node_))
    return wide->literal;
  return {};
}

bool TomlValue::out_of_range() const {
  return !datetime_text_ && (node_->is_integer() || node_->is_floating_point()) &&
         tree_->wide_literal(*node_) != nullptr;
}

std::int64_t TomlValue::integer() const {
  auto* v = node_->as_integer();
  return v ? v->get() : 0;
}

double TomlValue::floating() const {
  auto* v = node_->as_floating_point();
  return v ? v->get() : 0;
}

bool TomlValue::boolean() const {
  auto* v = node_->as_boolean();
  return v && v->get();
}

std::size_t TomlValue::size() const {
  if (datetime_text_)
    return 0;
  if (auto* array = node_->as_array())
    return array->size();
  if (auto* table = node_->as_table())
    return table->size();
  return 0;
}

TomlValue TomlValue::item(std::size_t index) const {
  return TomlValue(node_->as_array()->get(index), tree_);
}

TomlEntries TomlValue::entries() const {
  const ::toml::table* table = datetime_text_ ? nullptr : node_->as_table();
  if (table == nullptr)
    return TomlEntries({nullptr, tree_}, {nullptr, tree_});
  return TomlEntries({opaque(table_begin(*table)), tree_}, {opaque(table_end(*table)), tree_});
}

std::optional<TomlValue> TomlValue::find(std::string_view key) const {
  const ::toml::table* table = datetime_text_ ? nullptr : node_->as_table();
  if (table == nullptr)
    return std::nullopt;
  if (const ::toml::node* found = table->get(key))
    return TomlValue(found, tree_);
  return std::nullopt;
}

TomlValue TomlValue::as_datetime_text() const {
  TomlValue out = *this;
  out.datetime_text_ = true;
  return out;
}

std::string_view TomlEntry::key() const {
  return key_->str();
}

Span TomlEntry::key_span() const {
  return value_.tree()->span_of(*key_);
}

TomlEntry TomlEntries::iterator::operator*() const {
  const TableIterator it = table_iterator(at_);
  return TomlEntry(&it->first, TomlValue(it->second.get(), tree_));
}

TomlEntries::iterator& TomlEntries::iterator::operator++() {
  at_ = opaque(std::next(table_iterator(at_)));
  return *this;
}

TomlTree::TomlTree(std::unique_ptr<TomlTreeState> state)
    : TomlValue(&state->root, state.get()), state_(std::move(state)) {}
TomlTree::TomlTree(TomlTree&&) noexcept = default;
TomlTree& TomlTree::operator=(TomlTree&&) noexcept = default;
TomlTree::~TomlTree() = default;

} // namespace base::toml
