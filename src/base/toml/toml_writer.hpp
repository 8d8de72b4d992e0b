// A small TOML text builder for the files we write: tables and arrays of tables opened in
// order, "key = value" lines of strings, booleans and string lists, keys and strings quoted
// and escaped our own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base::toml {

// True when `key` may stand bare: not empty, only ASCII letters, digits, '-' and '_'.
bool is_bare_toml_key(std::string_view key);
// `key` bare when it may be, else as a quoted string (see `toml_string`).
std::string toml_key(std::string_view key, std::string_view panic_message);
// A basic string in double quotes; '"', '\\' and control characters escaped. Text that is not
// valid UTF-8 cannot be written as TOML: a caller handing it over is a programming error and
// panics with `panic_message`.
std::string toml_string(std::string_view text, std::string_view panic_message);
// How string values are written.
enum class StringForm {
  // Always a basic string in double quotes, escaped where needed (`toml_string`).
  Escaped,
  // The form that needs no escapes where there is one: double quotes when the text holds no
  // '"', '\\', line break or control character; else single quotes when it holds no '\'', line
  // break or control character; else as `toml_string`. A tab stands unescaped.
  Unescaped,
  // The same, but a tab counts as a control character, so text holding one is escaped.
  UnescapedTabEscaped,
};

// `text` in `form` (see `StringForm`).
std::string toml_string_in(StringForm form, std::string_view text, std::string_view panic_message);

// Tables are written in the order they were opened. A plain table is left out when it holds
// no line and some table was opened below it (its header is implied); array elements are
// always written. The table of the empty path is the root: its lines stand without a header,
// so it is opened first. Tables are separated by one empty line; the text ends with a line
// feed.
class TomlDocument {
public:
  using Path = std::vector<std::string>;
  using Handle = std::size_t;

  explicit TomlDocument(std::string panic_message) : panic_message_(std::move(panic_message)) {}

  Handle table(Path path);
  Handle array_element(Path path);

  void string(Handle table, std::string_view key, std::string_view value);
  void boolean(Handle table, std::string_view key, bool value);
  void integer(Handle table, std::string_view key, std::uint64_t value);
  // No element: "[]"; one: on the key's line; more: one per line, indented, each with ",".
  void strings(Handle table, std::string_view key, const std::vector<std::string>& values);

  // Strings (lists included) from now on in `form`; `StringForm::Escaped` until set.
  void set_string_form(StringForm form) { string_form_ = form; }

  std::string text() const;

private:
  struct Table {
    Path path;
    bool array_element;
    std::vector<std::string> lines;
  };

  Handle open(Path path, bool array_element);
  void line(Handle table, std::string_view key, std::string_view value);
  bool opened_below(std::size_t index) const;
  std::string quote(std::string_view text) const;

  std::string panic_message_;
  StringForm string_form_ = StringForm::Escaped;
  std::vector<Table> tables_;
};

} // namespace base::toml
