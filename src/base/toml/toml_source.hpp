// The record descriptors' value source over a parsed TOML document: tables walked in key
// order, numbers beyond 64 bits described as the manifest's messages want, date-times seen as
// their marker table, and every error located at the innermost value (the key, for an unknown
// key; the table, for a missing one) with the keys it passed through. A value with several
// shapes is set aside with `buffer_next()` and read again, once per shape, in the neutral
// mode, straight from the document tree.
#pragma once

#include <array>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/codec/codec.hpp"
#include "base/codec/source.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {

class TomlSource final : public base::codec::Source {
public:
  // `Direct` reads the document itself. `Neutral` reads a value set aside by `buffer_next()`,
  // by the rules for a neutral copy: errors carry no place of their own (the reader of the
  // whole value places them), a record given as an array with elements left over is refused
  // ("invalid length {}, expected {} elements in sequence"), and an enumeration is a name or
  // a one-key table holding its content.
  enum class Mode { Direct, Neutral };

  explicit TomlSource(const TomlValue& root, Mode mode = Mode::Direct);
  ~TomlSource() override;

  bool peek(base::codec::Kind& kind) override;
  bool take_null() override;
  bool take_bool(bool& out) override;
  bool take_number(base::codec::Number& out) override;
  bool take_string(std::string& out) override;
  bool take_any(nlohmann::json& out) override;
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
  // An error of a fork is taken over whole, with its place and keys; any other error (from a
  // value set aside) is reported at the value it was taken from.
  bool adopt(const base::codec::ReadError& error) override;

  // The current value, checked to hold no number that a neutral copy cannot (beyond 64 bits,
  // or a float beyond the double range: that error ends the read here, at the number), set
  // aside for neutral reading. It refers into the document, which must outlive it.
  std::unique_ptr<base::codec::Buffered> buffer_next() override;
  // A copy of this source standing where this one stands, with the same places and keys.
  std::unique_ptr<base::codec::Source> fork() const override;

  // The first error, with its location and key path.
  const ReadError& read_error() const { return read_error_; }
  ReadError take_read_error() { return std::move(read_error_); }

private:
  struct Frame {
    // The container walked: an array, a table, or a date-time read as the table of its marker.
    TomlValue node;
    bool datetime_table = false;
    // Arrays: the next item. A date-time's table: how many entries were taken.
    std::size_t next = 0;
    // Tables: the parser's position of the next entry, and of the end.
    const void* at = nullptr;
    const void* end = nullptr;
    // The key whose value is being read (null before the first, and for a date-time's marker).
    const ::toml::key* key = nullptr;
    bool has_entry = false;
    // Whether the entry names a field or a map entry of the file, and so joins the key path
    // (not a member named by a one-key table, nor a date-time's marker).
    bool keyed = true;
  };

  // The containers entered, innermost last. The first few live inside the source itself:
  // sources opened once per shape of a value are many and short-lived.
  class FrameStack {
  public:
    void push_back(Frame frame) {
      if (size_ < kInline)
        inline_[size_] = std::move(frame);
      else
        spill_.push_back(std::move(frame));
      ++size_;
    }
    void pop_back() {
      --size_;
      if (size_ < kInline)
        inline_[size_] = Frame{};
      else
        spill_.pop_back();
    }
    Frame& operator[](std::size_t i) { return i < kInline ? inline_[i] : spill_[i - kInline]; }
    const Frame& operator[](std::size_t i) const {
      return i < kInline ? inline_[i] : spill_[i - kInline];
    }
    Frame& back() { return (*this)[size_ - 1]; }
    const Frame& back() const { return (*this)[size_ - 1]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    static constexpr std::size_t kInline = 4;
    std::array<Frame, kInline> inline_{};
    std::vector<Frame> spill_;
    std::size_t size_ = 0;
  };

  TomlSource(const TomlSource&) = default;

  // Where an error would point: at a value, or at the key (of the innermost table) that
  // names it. Only an error works the place out as a byte range.
  void point_at_value(TomlValue value);
  void point_at_key(const Frame& frame);
  Span cursor_span() const;
  // Leaves the innermost container: the cursor returns to the value it was entered from.
  void leave();
  const TomlValue& current() const { return current_; }
  // Steps into the first (or next) entry of the innermost table frame.
  void take_entry(Frame& frame);
  bool begin_neutral_enum(std::string_view& name, bool& is_map);
  // A string value's text, valid until the next call (a date-time's notation is made for it).
  std::string_view string_of(const TomlValue& value);
  // The frame for entering the current value as a table (a date-time as its marker table).
  Frame table_frame() const;

  TomlValue current_;
  Mode mode_;
  FrameStack frames_;
  TomlValue cursor_;
  const ::toml::key* cursor_key_ = nullptr;
  bool at_key_ = false;
  ReadError read_error_;
  std::string scratch_;
  // The last error of a fork of this source (or of its forks), for `adopt`.
  mutable std::shared_ptr<ReadError> fork_error_;
};

// The document value a `TomlSource` set aside, or null for a value set aside by another source.
const TomlValue* set_aside_toml_value(const base::codec::Buffered& buffered);

// Reads a value through `T`'s descriptor into `out` (which holds what an absent field keeps);
// the first error comes back located, with its key path.
template <class T> std::expected<T, ReadError> read_toml(const TomlValue& value, T out = T{}) {
  TomlSource source(value);
  if (!base::codec::read_into(source, out))
    return std::unexpected(source.take_read_error());
  return out;
}

} // namespace base::toml
