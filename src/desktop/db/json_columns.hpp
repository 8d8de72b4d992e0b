// The columns of the project tables that are not plain text: environment maps and string lists
// as compact JSON, read back with the JSON reader's own error text on failure, and the platform.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/codec/read_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::db {

std::string to_json_column(const EnvVars& value);
std::string to_json_column(const EnvVarMethods& value);
std::string to_json_column(const std::vector<std::string>& value);
// The same texts written over `out`, so that a writer of many rows reuses its buffers.
void write_json_column(std::string& out, const EnvVars& value);
void write_json_column(std::string& out, const EnvVarMethods& value);
void write_json_column(std::string& out, const std::vector<std::string>& value);
// The `platform` column: the lower-case name, NULL when there is none.
std::optional<std::string> platform_column(const std::optional<Platform>& platform);

// The error is the JSON reader's.
std::expected<EnvVars, base::codec::ReadError> parse_env_vars_json(std::string_view text);
std::expected<EnvVarMethods, base::codec::ReadError>
parse_env_var_methods_json(std::string_view text);
std::expected<std::vector<std::string>, base::codec::ReadError>
parse_string_list_json(std::string_view text);

} // namespace desktop::db
