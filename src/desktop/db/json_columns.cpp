#include "desktop/db/json_columns.hpp"

#include "base/codec/json.hpp"

namespace desktop::db {
namespace {

template <class T> std::expected<T, base::codec::ReadError> read_column(std::string_view text) {
  return base::codec::read_json<T>(text);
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

void write_json_column(std::string& out, const EnvVars& value) {
  out.clear();
  base::codec::append_compact(out, value);
}

void write_json_column(std::string& out, const EnvVarMethods& value) {
  out.clear();
  base::codec::append_compact(out, value);
}

void write_json_column(std::string& out, const std::vector<std::string>& value) {
  out.clear();
  base::codec::append_compact(out, value);
}

std::optional<std::string> platform_column(const std::optional<Platform>& platform) {
  if (!platform)
    return std::nullopt;
  return std::string(platform_name(*platform));
}

std::expected<EnvVars, base::codec::ReadError> parse_env_vars_json(std::string_view text) {
  return read_column<EnvVars>(text);
}

std::expected<EnvVarMethods, base::codec::ReadError>
parse_env_var_methods_json(std::string_view text) {
  return read_column<EnvVarMethods>(text);
}

std::expected<std::vector<std::string>, base::codec::ReadError>
parse_string_list_json(std::string_view text) {
  return read_column<std::vector<std::string>>(text);
}

} // namespace desktop::db
