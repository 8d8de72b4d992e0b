#include "base/toml/fast_parse.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text/utf8.hpp"

namespace base::toml {

namespace {

// Well inside `kMaxTomlDepth`: deeper documents are left to the parser, whose scan bounds them.
constexpr std::size_t kMaxDepth = 48;
constexpr std::size_t kMaxKeyParts = 16;

using NodePtr = std::unique_ptr<::toml::node>;

// How a table or array of the tree came to be, where the rules for defining keys ask.
// Tables absent from the record were made by a header (or are the root, or inline).
enum class Made : unsigned char {
  Implicit,   // by a header naming it on the way to a deeper one; a header may define it later
  Dotted,     // by a dotted key; more dotted keys of the same section may add to it
  TableArray, // an array of tables, by [[headers]]
};

constexpr std::array<bool, 256> bare_key_chars() {
  std::array<bool, 256> out{};
  for (int c = 'a'; c <= 'z'; ++c)
    out[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c)
    out[c] = true;
  for (int c = '0'; c <= '9'; ++c)
    out[c] = true;
  out['-'] = true;
  out['_'] = true;
  return out;
}
constexpr std::array<bool, 256> kBareKeyChars = bare_key_chars();

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Printable ASCII and tab: what a comment and a single-line string may hold as they are.
bool is_plain(char c) {
  return (c >= 0x20 && c < 0x7F) || c == '\t';
}

class FastReader {
public:
  explicit FastReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool read(::toml::table& root) {
    ::toml::table* section = &root;
    std::size_t depth = 0;
    for (;;) {
      skip_blanks();
      if (p_ == end_)
        return true;
      const char c = *p_;
      if (c == '\n') {
        ++p_;
        continue;
      }
      if (c == '\r' || c == '#') {
        if (!end_line())
          return false;
        continue;
      }
      if (c == '[') {
        section = header(root, depth);
        if (section == nullptr)
          return false;
      } else if (!key_value(*section, depth)) {
        return false;
      }
      if (!end_line())
        return false;
    }
  }

private:
  void skip_blanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t'))
      ++p_;
  }

  bool at(char c) const { return p_ != end_ && *p_ == c; }

  // Blanks, a comment and the line break ending a line (or the end of the text).
  bool end_line() {
    skip_blanks();
    if (at('#')) {
      ++p_;
      skip_text([](char c) { return is_plain(c); });
    }
    if (p_ == end_)
      return true;
    if (*p_ == '\n') {
      ++p_;
      return true;
    }
    if (*p_ == '\r' && end_ - p_ >= 2 && p_[1] == '\n') {
      p_ += 2;
      return true;
    }
    return false;
  }

  // Characters `plain` takes and well-formed UTF-8 beyond ASCII, as strings and comments hold
  // them.
  template <class Plain> void skip_text(Plain plain) {
    while (p_ != end_) {
      if (plain(*p_))
        ++p_;
      else if (auto c = base::text::decode_utf8_at(std::string_view(p_, end_ - p_), 0);
               c && c->length > 1)
        p_ += c->length;
      else
        return;
    }
  }

  // Blanks, comments and line breaks, as arrays hold them between values.
  bool skip_space() {
    for (;;) {
      skip_blanks();
      if (p_ == end_ || (*p_ != '#' && *p_ != '\n' && *p_ != '\r'))
        return true;
      if (!end_line())
        return false;
    }
  }

  // A single-line "basic" string with the short escapes, into `out`.
  bool basic_string(std::string& out) {
    ++p_;
    out.clear();
    for (;;) {
      const char* run = p_;
      skip_text([](char c) { return is_plain(c) && c != '"' && c != '\\'; });
      out.append(run, p_);
      if (p_ == end_)
        return false;
      if (*p_ == '"') {
        ++p_;
        return true;
      }
      if (*p_ != '\\' || end_ - p_ < 2)
        return false;
      switch (p_[1]) {
      case 'b': out += '\b'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'f': out += '\f'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default: return false;
      }
      p_ += 2;
    }
  }

  // A single-line 'literal' string, into `out`.
  bool literal_string(std::string& out) {
    const char* begin = ++p_;
    skip_text([](char c) { return is_plain(c) && c != '\''; });
    if (p_ == end_ || *p_ != '\'')
      return false;
    out.assign(begin, p_);
    ++p_;
    return true;
  }

  // Whether a string starting here opens with three quotes (a multi-line one) or is empty.
  bool short_or_long_quote() const { return end_ - p_ >= 2 && p_[1] == p_[0]; }

  // A key of one or more parts into `parts_` (`part_count_` of them), with the blanks after it.
  bool key() {
    part_count_ = 0;
    for (;;) {
      if (part_count_ == kMaxKeyParts)
        return false;
      if (parts_.size() == part_count_)
        parts_.emplace_back();
      std::string& part = parts_[part_count_++];
      if (p_ == end_)
        return false;
      if (kBareKeyChars[static_cast<unsigned char>(*p_)]) {
        const char* begin = p_;
        while (p_ != end_ && kBareKeyChars[static_cast<unsigned char>(*p_)])
          ++p_;
        part.assign(begin, p_);
      } else if (*p_ == '"' || *p_ == '\'') {
        // Empty keys are left to the parser, and so are multi-line strings (refused as keys).
        if (short_or_long_quote())
          return false;
        if (!(*p_ == '"' ? basic_string(part) : literal_string(part)) || part.empty())
          return false;
      } else {
        return false;
      }
      skip_blanks();
      if (!at('.'))
        return true;
      ++p_;
      skip_blanks();
    }
  }

  Made* made(const ::toml::node& node) {
    auto it = made_.find(&node);
    return it == made_.end() ? nullptr : &it->second;
  }

  // [table] or [[array of tables]]: the table that the lines after it fill, and its depth.
  ::toml::table* header(::toml::table& root, std::size_t& depth) {
    ++p_;
    const bool array = at('[');
    if (array)
      ++p_;
    skip_blanks();
    if (!key() || !at(']'))
      return nullptr;
    ++p_;
    if (array) {
      if (!at(']'))
        return nullptr;
      ++p_;
    }
    ::toml::table* parent = &root;
    depth = 0;
    for (std::size_t i = 0; i + 1 < part_count_; ++i) {
      auto it = parent->lower_bound(parts_[i]);
      if (it != parent->end() && it->first.str() == parts_[i]) {
        ::toml::node& child = it->second;
        const Made* how = made(child);
        if (auto* table = child.as_table();
            table && !table->is_inline() && (how == nullptr || *how == Made::Implicit)) {
          parent = table;
          depth += 1;
        } else if (auto* tables = child.as_array(); tables && how && *how == Made::TableArray) {
          parent = tables->back().as_table();
          depth += 2;
        } else {
          return nullptr;
        }
      } else {
        it = parent->emplace_hint<::toml::table>(it, ::toml::key(parts_[i]));
        parent = it->second.as_table();
        made_.emplace(parent, Made::Implicit);
        depth += 1;
      }
      if (depth > kMaxDepth)
        return nullptr;
    }
    const std::string& last = parts_[part_count_ - 1];
    auto it = parent->lower_bound(last);
    if (it != parent->end() && it->first.str() == last) {
      ::toml::node& child = it->second;
      auto found = made_.find(&child);
      if (found == made_.end())
        return nullptr;
      if (array && found->second == Made::TableArray) {
        depth += 2;
        return &child.as_array()->emplace_back<::toml::table>();
      }
      // A table only named on the way to deeper ones so far (whose entries are therefore all
      // tables of headers) is defined here.
      if (!array && found->second == Made::Implicit) {
        made_.erase(found);
        depth += 1;
        return child.as_table();
      }
      return nullptr;
    }
    if (array) {
      it = parent->emplace_hint<::toml::array>(it, ::toml::key(last));
      ::toml::array* tables = it->second.as_array();
      made_.emplace(tables, Made::TableArray);
      depth += 2;
      return &tables->emplace_back<::toml::table>();
    }
    it = parent->emplace_hint<::toml::table>(it, ::toml::key(last));
    depth += 1;
    return it->second.as_table();
  }

  // `key = value` into `table`, which lies at `depth`.
  bool key_value(::toml::table& table, std::size_t depth) {
    if (!key() || !at('='))
      return false;
    ++p_;
    skip_blanks();
    ::toml::table* target = &table;
    for (std::size_t i = 0; i + 1 < part_count_; ++i) {
      auto it = target->lower_bound(parts_[i]);
      if (it != target->end() && it->first.str() == parts_[i]) {
        const Made* how = made(it->second);
        if (how == nullptr || *how != Made::Dotted)
          return false;
        target = it->second.as_table();
      } else {
        it = target->emplace_hint<::toml::table>(it, ::toml::key(parts_[i]));
        target = it->second.as_table();
        made_.emplace(target, Made::Dotted);
      }
      if (++depth > kMaxDepth)
        return false;
    }
    auto it = target->lower_bound(parts_[part_count_ - 1]);
    if (it != target->end() && it->first.str() == parts_[part_count_ - 1])
      return false;
    // The key is made first: reading the value reuses the parts.
    ::toml::key last(parts_[part_count_ - 1]);
    NodePtr node = value(depth + 1);
    if (!node)
      return false;
    target->emplace_hint<NodePtr>(it, std::move(last), std::move(node));
    return true;
  }

  // Whether the text goes on as a value may end: blanks, a line end, a comment, ',', ']', '}'.
  bool at_value_end() const {
    if (p_ == end_)
      return true;
    switch (*p_) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '#':
    case ',':
    case ']':
    case '}': return true;
    default: return false;
    }
  }

  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
      return false;
    p_ += w.size();
    return at_value_end();
  }

  NodePtr value(std::size_t depth) {
    if (p_ == end_ || depth > kMaxDepth)
      return nullptr;
    switch (*p_) {
    case '"':
    case '\'': {
      std::string text;
      if (short_or_long_quote() && end_ - p_ >= 3 && p_[2] == p_[0])
        return nullptr;
      if (!(*p_ == '"' ? basic_string(text) : literal_string(text)))
        return nullptr;
      return std::make_unique<::toml::value<std::string>>(std::move(text));
    }
    case 't':
      if (!word("true"))
        return nullptr;
      return std::make_unique<::toml::value<bool>>(true);
    case 'f':
      if (!word("false"))
        return nullptr;
      return std::make_unique<::toml::value<bool>>(false);
    case '[': return array(depth);
    case '{': return inline_table(depth);
    default: return integer();
    }
  }

  // A decimal integer of 64 bits: a sign, digits with single underscores between them, no
  // leading zero.
  NodePtr integer() {
    bool negative = false;
    if (at('+') || at('-')) {
      negative = *p_ == '-';
      ++p_;
    }
    if (p_ == end_ || !is_digit(*p_))
      return nullptr;
    const bool zero = *p_ == '0';
    std::uint64_t magnitude = 0;
    for (;;) {
      const auto digit = static_cast<std::uint64_t>(*p_ - '0');
      if (magnitude > (UINT64_MAX - digit) / 10)
        return nullptr;
      magnitude = magnitude * 10 + digit;
      ++p_;
      if (at('_') && end_ - p_ >= 2 && is_digit(p_[1]))
        ++p_;
      if (p_ == end_ || !is_digit(*p_))
        break;
      if (zero)
        return nullptr;
    }
    if (!at_value_end())
      return nullptr;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit)
      return nullptr;
    const std::int64_t number =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return std::make_unique<::toml::value<std::int64_t>>(number);
  }

  NodePtr array(std::size_t depth) {
    ++p_;
    auto out = std::make_unique<::toml::array>();
    for (;;) {
      if (!skip_space() || p_ == end_)
        return nullptr;
      if (*p_ == ']')
        break;
      NodePtr item = value(depth + 1);
      if (!item)
        return nullptr;
      if (out->empty())
        out->reserve(4);
      out->emplace_back<NodePtr>(std::move(item));
      if (!skip_space() || p_ == end_)
        return nullptr;
      if (*p_ == ']')
        break;
      if (*p_ != ',')
        return nullptr;
      ++p_;
    }
    ++p_;
    return out;
  }

  // { key = value, ... } on one line, without a trailing comma.
  NodePtr inline_table(std::size_t depth) {
    ++p_;
    auto out = std::make_unique<::toml::table>();
    out->is_inline(true);
    skip_blanks();
    if (at('}')) {
      ++p_;
      return out;
    }
    for (;;) {
      if (!key_value(*out, depth))
        return nullptr;
      skip_blanks();
      if (at('}')) {
        ++p_;
        return out;
      }
      if (!at(','))
        return nullptr;
      ++p_;
      skip_blanks();
    }
  }

  const char* p_;
  const char* end_;
  std::unordered_map<const ::toml::node*, Made> made_;
  // The parts of the key being read; their buffers are kept from key to key.
  std::vector<std::string> parts_;
  std::size_t part_count_ = 0;
};

} // namespace

bool fast_parse_toml(std::string_view text, ::toml::table& root) {
  return FastReader(text).read(root);
}

} // namespace base::toml
