#include "desktop/db/json_columns.hpp"

#include <fmt/core.h>

#include <nlohmann/json.hpp>

namespace desktop::db {
namespace {

using Json = nlohmann::json;

std::string compact(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::expected<Json, std::string> parse(std::string_view text) {
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    // Re-run with exceptions for the reader's description of the fault.
    try {
      (void)Json::parse(text);
    } catch (const Json::parse_error& e) {
      std::string what = e.what();
      auto colon = what.find("] ");
      return std::unexpected(colon == std::string::npos ? what : what.substr(colon + 2));
    }
    return std::unexpected("invalid JSON");
  }
  return json;
}

std::string describe(const Json& value) {
  switch (value.type()) {
  case Json::value_t::null: return "null";
  case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
  case Json::value_t::number_integer:
  case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.dump());
  case Json::value_t::number_float: return fmt::format("floating point `{}`", value.dump());
  case Json::value_t::string: return fmt::format("string {}", value.dump());
  case Json::value_t::array: return "sequence";
  default: return "map";
  }
}

std::expected<EnvVarMethod, std::string> method_from_name(std::string_view name) {
  if (name == "set")
    return EnvVarMethod::Set;
  if (name == "prepend")
    return EnvVarMethod::Prepend;
  if (name == "append")
    return EnvVarMethod::Append;
  return std::unexpected(
      fmt::format("unknown variant `{}`, expected one of `set`, `prepend`, `append`", name));
}

} // namespace

std::string_view env_var_method_name(EnvVarMethod method) {
  switch (method) {
  case EnvVarMethod::Set: return "set";
  case EnvVarMethod::Prepend: return "prepend";
  case EnvVarMethod::Append: return "append";
  }
  return "set";
}

std::string to_json_column(const EnvVars& value) {
  Json json = Json::object();
  for (const auto& [key, text] : value)
    json[key] = text;
  return compact(json);
}

std::string to_json_column(const EnvVarMethods& value) {
  Json json = Json::object();
  for (const auto& [key, method] : value)
    json[key] = env_var_method_name(method);
  return compact(json);
}

std::string to_json_column(const std::vector<std::string>& value) {
  return compact(Json(value));
}

std::expected<EnvVars, std::string> parse_env_vars_json(std::string_view text) {
  auto json = parse(text);
  if (!json)
    return std::unexpected(json.error());
  if (!json->is_object())
    return std::unexpected(fmt::format("invalid type: {}, expected a map", describe(*json)));
  EnvVars out;
  for (const auto& [key, value] : json->items()) {
    if (!value.is_string())
      return std::unexpected(fmt::format("invalid type: {}, expected a string", describe(value)));
    out[key] = value.get<std::string>();
  }
  return out;
}

std::expected<EnvVarMethods, std::string> parse_env_var_methods_json(std::string_view text) {
  auto json = parse(text);
  if (!json)
    return std::unexpected(json.error());
  if (!json->is_object())
    return std::unexpected(fmt::format("invalid type: {}, expected a map", describe(*json)));
  EnvVarMethods out;
  for (const auto& [key, value] : json->items()) {
    std::expected<EnvVarMethod, std::string> method;
    if (value.is_string()) {
      method = method_from_name(value.get_ref<const std::string&>());
    } else if (value.is_object()) {
      if (value.size() != 1)
        return std::unexpected("invalid value: map, expected map with a single key");
      if (!value.begin().value().is_null())
        return std::unexpected(
            fmt::format("invalid type: {}, expected unit", describe(value.begin().value())));
      method = method_from_name(value.begin().key());
    } else {
      return std::unexpected(
          fmt::format("invalid type: {}, expected string or map", describe(value)));
    }
    if (!method)
      return std::unexpected(method.error());
    out[key] = *method;
  }
  return out;
}

std::expected<std::vector<std::string>, std::string> parse_string_list_json(std::string_view text) {
  auto json = parse(text);
  if (!json)
    return std::unexpected(json.error());
  if (!json->is_array())
    return std::unexpected(fmt::format("invalid type: {}, expected a sequence", describe(*json)));
  std::vector<std::string> out;
  out.reserve(json->size());
  for (const auto& value : *json) {
    if (!value.is_string())
      return std::unexpected(fmt::format("invalid type: {}, expected a string", describe(value)));
    out.push_back(value.get<std::string>());
  }
  return out;
}

} // namespace desktop::db
