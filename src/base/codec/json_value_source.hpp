// A Source over a JSON value (nlohmann::json): command arguments, stored documents and error
// details are read through the same descriptors as text, with the same messages and no
// position. An object holds each key once, so a repeated key was already settled (last wins).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/source.hpp"

namespace base::codec {

class JsonValueSource final : public Source {
public:
  explicit JsonValueSource(const nlohmann::json& root) : current_(&root) {}

  bool peek(Kind& kind) override;
  bool take_null() override { return true; }
  bool take_bool(bool& out) override;
  bool take_number(Number& out) override;
  bool take_string(std::string& out) override;
  bool take_any(nlohmann::json& out) override;
  bool skip() override { return !failed_; }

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
  std::unique_ptr<Buffered> buffer_next() override;
  std::unique_ptr<Source> fork() const override;

  // The description of a value in an error message.
  static Found found_of(const nlohmann::json& value);

private:
  struct Frame {
    const nlohmann::json* node;
    std::size_t index;
    nlohmann::json::const_iterator it;
  };

  const nlohmann::json* current_;
  std::vector<Frame> frames_;
};

} // namespace base::codec
