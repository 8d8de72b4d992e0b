#include "webview/bridge/json_args.hpp"

#include <cmath>

namespace webview {

std::string dump_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ArgsNotAnObject::message() const {
  return "invalid args for command `" + command + "`: the arguments must be a JSON object";
}

std::string InvalidArg::message() const {
  return "invalid args `" + key + "` for command `" + command + "`: " + problem;
}

std::expected<JsonArgs, ArgsError> JsonArgs::parse(std::string_view json,
                                                   std::string_view command) {
  auto value = nlohmann::json::parse(json.empty() ? std::string_view("{}") : json, nullptr, false);
  if (value.is_discarded() || !value.is_object())
    return std::unexpected(ArgsNotAnObject{std::string(command)});
  return JsonArgs(std::move(value), std::string(command));
}

InvalidArg JsonArgs::invalid(std::string_view key, std::string_view problem) const {
  return InvalidArg{command_, std::string(key), std::string(problem)};
}

const nlohmann::json* JsonArgs::find(std::string_view key) const {
  const auto it = value_.find(key);
  if (it == value_.end() || it->is_null())
    return nullptr;
  return &*it;
}

bool JsonArgs::has(std::string_view key) const {
  return find(key) != nullptr;
}

const nlohmann::json& JsonArgs::raw(std::string_view key) const {
  static const nlohmann::json kNull;
  const auto* found = find(key);
  return found != nullptr ? *found : kNull;
}

std::expected<std::string, ArgsError> JsonArgs::string(std::string_view key) const {
  const auto* found = find(key);
  if (found == nullptr)
    return std::unexpected(invalid(key, "missing required key " + std::string(key)));
  if (!found->is_string())
    return std::unexpected(invalid(key, "expected a string"));
  return found->get<std::string>();
}

std::expected<std::optional<std::string>, ArgsError>
JsonArgs::optional_string(std::string_view key) const {
  if (find(key) == nullptr)
    return std::optional<std::string>{};
  auto text = string(key);
  if (!text)
    return std::unexpected(text.error());
  return std::optional<std::string>{std::move(*text)};
}

std::expected<std::vector<std::string>, ArgsError> JsonArgs::strings(std::string_view key) const {
  const auto* found = find(key);
  if (found == nullptr)
    return std::unexpected(invalid(key, "missing required key " + std::string(key)));
  if (!found->is_array())
    return std::unexpected(invalid(key, "expected a list of strings"));
  std::vector<std::string> out;
  for (const auto& item : *found) {
    if (!item.is_string())
      return std::unexpected(invalid(key, "expected a list of strings"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::expected<bool, ArgsError> JsonArgs::boolean(std::string_view key, bool fallback) const {
  const auto* found = find(key);
  if (found == nullptr)
    return fallback;
  if (!found->is_boolean())
    return std::unexpected(invalid(key, "expected a boolean"));
  return found->get<bool>();
}

std::expected<std::int64_t, ArgsError> JsonArgs::integer(std::string_view key) const {
  const auto* found = find(key);
  if (found == nullptr)
    return std::unexpected(invalid(key, "missing required key " + std::string(key)));
  if (found->is_number_integer())
    return found->get<std::int64_t>();
  if (found->is_number_float()) {
    const double d = found->get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15)
      return static_cast<std::int64_t>(d);
  }
  return std::unexpected(invalid(key, "expected an integer"));
}

std::expected<std::optional<std::int64_t>, ArgsError>
JsonArgs::optional_integer(std::string_view key) const {
  if (find(key) == nullptr)
    return std::optional<std::int64_t>{};
  auto n = integer(key);
  if (!n)
    return std::unexpected(n.error());
  return std::optional<std::int64_t>{*n};
}

std::expected<double, ArgsError> JsonArgs::number(std::string_view key) const {
  const auto* found = find(key);
  if (found == nullptr)
    return std::unexpected(invalid(key, "missing required key " + std::string(key)));
  if (!found->is_number())
    return std::unexpected(invalid(key, "expected a number"));
  return found->get<double>();
}

} // namespace webview
