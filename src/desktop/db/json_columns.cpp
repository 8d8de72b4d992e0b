#include "desktop/db/json_columns.hpp"

#include "base/codec/json.hpp"

namespace desktop::db {
namespace {

template <class T> std::expected<T, std::string> read_column(std::string_view text) {
  auto parsed = base::codec::read_json<T>(text);
  if (!parsed)
    return std::unexpected(parsed.error().message());
  return std::move(*parsed);
}

} // namespace

std::string to_json_column(const EnvVars& value) {
  return base::codec::write_compact(value);
}

std::string to_json_column(const EnvVarMethods& value) {
  return base::codec::write_compact(value);
}

std::string to_json_column(const std::vector<std::string>& value) {
  return base::codec::write_compact(value);
}

std::optional<std::string> platform_column(const std::optional<Platform>& platform) {
  if (!platform)
    return std::nullopt;
  return std::string(platform_name(*platform));
}

std::expected<EnvVars, std::string> parse_env_vars_json(std::string_view text) {
  return read_column<EnvVars>(text);
}

std::expected<EnvVarMethods, std::string> parse_env_var_methods_json(std::string_view text) {
  return read_column<EnvVarMethods>(text);
}

std::expected<std::vector<std::string>, std::string> parse_string_list_json(std::string_view text) {
  return read_column<std::vector<std::string>>(text);
}

} // namespace desktop::db
