// A Sink that builds a JSON value (nlohmann::json). Its objects keep their keys in ascending
// byte order, whatever order they were written in.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/sink.hpp"

namespace base::codec {

class ValueWriter final : public Sink {
public:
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
  void any(const nlohmann::json& value) override;

  nlohmann::json take() { return std::move(root_); }

private:
  nlohmann::json& slot();

  nlohmann::json root_;
  std::vector<nlohmann::json*> stack_;
  std::string key_;
};

// Compact text of a JSON value: the value's (sorted) key order, our escaping.
std::string dump_compact(const nlohmann::json& value);
std::string dump_pretty(const nlohmann::json& value);

} // namespace base::codec
