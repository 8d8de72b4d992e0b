// Our pull reader over JSON text: a Source that reads straight from the bytes without building
// a document, tracks where it is for the " at line L column C" suffix, gives the reader's
// syntax-error words, and stops at 128 levels of nesting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/codec/source.hpp"

namespace base::codec {

class JsonTextSource final : public Source {
public:
  explicit JsonTextSource(std::string_view text) : text_(text) {}
  // Reads from `start` in `text`; positions count from the beginning of `text`.
  JsonTextSource(std::string_view text, std::size_t start) : text_(text), pos_(start) {}

  bool peek(Kind& kind) override;
  bool take_null() override;
  bool take_bool(bool& out) override;
  bool take_number(Number& out) override;
  bool take_string(std::string& out) override;
  bool take_any(nlohmann::json& out) override;
  bool take_raw(std::string& out) override;
  bool skip() override;

  bool begin_array() override;
  bool next_element(bool& more) override;
  bool end_array() override;

  bool begin_object() override;
  bool next_key(std::string_view& key, bool& more) override;
  bool end_object() override;

  bool begin_enum(std::string_view& name, bool& is_map) override;
  bool end_enum_unit(std::string_view unit) override;

  bool fail_type(std::string_view expected) override;
  bool fail(std::string message) override;
  bool fail_deferred(std::string message) override;
  void settle_deferred(Kind container) override;
  std::unique_ptr<Buffered> buffer_next() override;
  std::unique_ptr<Source> fork() const override;

  // After the top-level value: only white space may follow ("trailing characters").
  bool finish();

private:
  static constexpr int kMaxDepth = 128;

  bool at_end() const { return pos_ >= text_.size(); }
  char cur() const { return text_[pos_]; }
  void skip_ws();
  bool colon();
  // Error at the consumed position, or at the next byte (peek).
  bool error_here(std::string text);
  bool error_peek(std::string text);
  bool ident(std::string_view rest);
  bool parse_string(std::string& scratch, std::string_view& out, bool skipping = false);
  bool parse_escape(std::string& out, bool skipping);
  bool hex4(std::uint16_t& out);
  bool parse_number(Number& out, bool check_range);
  bool zero_digits(std::size_t start, std::size_t end) const;
  bool enter();
  bool skip_value();
  bool any_value(nlohmann::json& out);
  bool check_value();
  void stamp_position();
  bool describe_next(Found& found, std::string& scratch);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool pending_colon_ = false;
  bool deferred_ = false; // the error still waits for its position
  // One flag per open container: no element read yet.
  bool first_[kMaxDepth + 2] = {};
  std::string key_scratch_;
};

} // namespace base::codec
