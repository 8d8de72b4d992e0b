#include "base/toml/toml_writer.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log/panic.hpp"
#include "base/text/utf8.hpp"

namespace base::toml {

bool is_bare_toml_key(std::string_view key) {
  if (key.empty())
    return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok)
      return false;
  }
  return true;
}

namespace {

void append_quoted(std::string& out, std::string_view text, std::string_view panic_message) {
  if (!base::text::is_valid_utf8(text))
    base::panic(panic_message);
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\f': out += "\\f"; break;
    case '\r': out += "\\r"; break;
    default:
      if (byte < 0x20 || byte == 0x7f)
        out += fmt::format("\\u{:04X}", byte);
      else
        out.push_back(c);
    }
  }
  out.push_back('"');
}

} // namespace

std::string toml_key(std::string_view key, std::string_view panic_message) {
  if (is_bare_toml_key(key))
    return std::string(key);
  std::string out;
  append_quoted(out, key, panic_message);
  return out;
}

std::string toml_string(std::string_view text, std::string_view panic_message) {
  std::string out;
  append_quoted(out, text, panic_message);
  return out;
}

std::string toml_string_in(StringForm form, std::string_view text, std::string_view panic_message) {
  if (form == StringForm::Escaped)
    return toml_string(text, panic_message);
  if (!base::text::is_valid_utf8(text))
    base::panic(panic_message);
  const bool tab_stands = form == StringForm::Unescaped;
  const auto is_control = [tab_stands](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && !(c == '\t' && tab_stands)) || byte == 0x7f;
  };
  bool basic = true;
  bool literal = true;
  for (char c : text) {
    // Line feeds and carriage returns are control characters too.
    const bool control = is_control(c);
    basic = basic && !control && c != '"' && c != '\\';
    literal = literal && !control && c != '\'';
  }
  if (basic)
    return fmt::format("\"{}\"", text);
  if (literal)
    return fmt::format("'{}'", text);
  return toml_string(text, panic_message);
}

TomlDocument::Handle TomlDocument::table(Path path) {
  return open(std::move(path), false);
}

TomlDocument::Handle TomlDocument::array_element(Path path) {
  return open(std::move(path), true);
}

TomlDocument::Handle TomlDocument::open(Path path, bool array_element) {
  tables_.push_back(Table{std::move(path), array_element, {}});
  return tables_.size() - 1;
}

void TomlDocument::line(Handle table, std::string_view key, std::string_view value) {
  std::string text = toml_key(key, panic_message_);
  text += " = ";
  text += value;
  tables_.at(table).lines.push_back(std::move(text));
}

void TomlDocument::string(Handle table, std::string_view key, std::string_view value) {
  line(table, key, quote(value));
}

void TomlDocument::integer(Handle table, std::string_view key, std::uint64_t value) {
  line(table, key, fmt::format("{}", value));
}

std::string TomlDocument::quote(std::string_view text) const {
  return toml_string_in(string_form_, text, panic_message_);
}

void TomlDocument::boolean(Handle table, std::string_view key, bool value) {
  line(table, key, value ? "true" : "false");
}

void TomlDocument::strings(Handle table, std::string_view key,
                           const std::vector<std::string>& values) {
  if (values.empty()) {
    line(table, key, "[]");
    return;
  }
  if (values.size() == 1) {
    line(table, key, fmt::format("[{}]", quote(values.front())));
    return;
  }
  std::string value = "[";
  for (const auto& element : values) {
    value += "\n    ";
    value += quote(element);
    value += ",";
  }
  value += "\n]";
  line(table, key, value);
}

bool TomlDocument::opened_below(std::size_t index) const {
  const Path& path = tables_[index].path;
  for (std::size_t i = index + 1; i < tables_.size(); ++i) {
    const Path& other = tables_[i].path;
    if (other.size() > path.size() && std::equal(path.begin(), path.end(), other.begin()))
      return true;
  }
  return false;
}

std::string TomlDocument::text() const {
  std::string out;
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    const Table& table = tables_[i];
    if (!table.array_element && table.lines.empty() && opened_below(i))
      continue;
    if (!out.empty())
      out += '\n';
    if (table.path.empty() && !table.array_element) {
      for (const auto& body_line : table.lines) {
        out += body_line;
        out += '\n';
      }
      continue;
    }
    std::string path;
    for (const auto& key : table.path) {
      if (!path.empty())
        path += '.';
      path += toml_key(key, panic_message_);
    }
    out += table.array_element ? fmt::format("[[{}]]\n", path) : fmt::format("[{}]\n", path);
    for (const auto& body_line : table.lines) {
      out += body_line;
      out += '\n';
    }
  }
  return out;
}

} // namespace base::toml
