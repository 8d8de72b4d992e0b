// Reading the JSON arguments of a framework command: each field by name, with the failure
// text a page sees when a field is missing or has the wrong kind.
#pragma once

#include "base/error/error_family.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webview {

// Compact JSON text of a value; text that is not UTF-8 (a file name, say) is repaired rather
// than refused.
std::string dump_json(const nlohmann::json& value);

// The arguments are not a JSON object.
struct ArgsNotAnObject {
  std::string command;
  std::string message() const;
};

// One argument is missing or of the wrong kind.
struct InvalidArg {
  std::string command;
  std::string key;
  std::string problem;
  std::string message() const;
};

using ArgsError = base::ErrorFamily<ArgsNotAnObject, InvalidArg>;

class JsonArgs {
public:
  // The arguments object of `command`; anything else than an object fails.
  static std::expected<JsonArgs, ArgsError> parse(std::string_view json, std::string_view command);

  const nlohmann::json& value() const { return value_; }
  bool has(std::string_view key) const;

  std::expected<std::string, ArgsError> string(std::string_view key) const;
  std::expected<std::optional<std::string>, ArgsError> optional_string(std::string_view key) const;
  std::expected<std::vector<std::string>, ArgsError> strings(std::string_view key) const;
  std::expected<bool, ArgsError> boolean(std::string_view key, bool fallback) const;
  std::expected<std::int64_t, ArgsError> integer(std::string_view key) const;
  std::expected<std::optional<std::int64_t>, ArgsError>
  optional_integer(std::string_view key) const;
  std::expected<double, ArgsError> number(std::string_view key) const;
  // The field as it is; absent and null give null.
  const nlohmann::json& raw(std::string_view key) const;

  // "invalid args `{key}` for command `{command}`: {problem}".
  InvalidArg invalid(std::string_view key, std::string_view problem) const;

private:
  JsonArgs(nlohmann::json value, std::string command)
      : value_(std::move(value)), command_(std::move(command)) {}
  const nlohmann::json* find(std::string_view key) const;

  nlohmann::json value_;
  std::string command_;
};

} // namespace webview
