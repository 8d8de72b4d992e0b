// JSON text writers: compact (no white space, keys in the order given) and pretty (two-space
// indent, `": "` after keys, `[]` and `{}` when empty).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/codec/sink.hpp"

namespace base::codec {

// A JSON number for a float: shortest round-trip digits, ".0" when integral, null when not
// finite.
void append_float(std::string& out, double value);

class CompactWriter final : public Sink {
public:
  explicit CompactWriter(std::string& out) : out_(out) {}
  void raw(std::string_view json) override;
  void null() override;
  void boolean(bool value) override;
  void unsigned_integer(std::uint64_t value) override;
  void signed_integer(std::int64_t value) override;
  void floating(double value) override;
  void string(std::string_view value) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void key(std::string_view key) override;
  void end_object() override;

private:
  void separate() {
    if (need_comma_)
      out_ += ',';
    need_comma_ = true;
  }
  std::string& out_;
  bool need_comma_ = false;
};

class PrettyWriter final : public Sink {
public:
  explicit PrettyWriter(std::string& out) : out_(out) {}
  void null() override;
  void boolean(bool value) override;
  void unsigned_integer(std::uint64_t value) override;
  void signed_integer(std::int64_t value) override;
  void floating(double value) override;
  void string(std::string_view value) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void key(std::string_view key) override;
  void end_object() override;

private:
  void before_value();
  void newline_indent();
  void close(char c);

  std::string& out_;
  // Per open container: whether it has an entry yet.
  std::vector<bool> has_entry_;
  bool after_key_ = false;
};

} // namespace base::codec
