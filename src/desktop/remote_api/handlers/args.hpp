// Reading one named argument out of a remote command's `args`: looked up by its exact key only
// when `args` is an object, absent reading as null, and a value that does not convert failing
// as validation_error "invalid argument '{key}': {reason}".
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/value.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::remote_api {

AppError invalid_argument(std::string_view key, std::string_view reason);

// The member of `args` under `key`, or null.
const nlohmann::json& argument_value(const nlohmann::json& args, std::string_view key);

// The argument converted to T; std::optional<T> takes null (or an absent key) as none.
template <class T>
std::expected<T, AppError> read_arg(const nlohmann::json& args, std::string_view key) {
  auto value = base::codec::read_value<T>(argument_value(args, key));
  if (!value)
    return std::unexpected(invalid_argument(key, value.error().message()));
  return std::move(*value);
}

std::expected<std::string, AppError> required_string_arg(const nlohmann::json& args,
                                                         std::string_view key);
std::expected<std::optional<std::string>, AppError> optional_string_arg(const nlohmann::json& args,
                                                                        std::string_view key);
std::expected<std::optional<std::vector<std::string>>, AppError>
optional_string_list_arg(const nlohmann::json& args, std::string_view key);
std::expected<std::optional<std::uint64_t>, AppError> optional_u64_arg(const nlohmann::json& args,
                                                                       std::string_view key);
// `use_dev_overrides`, none when not given.
std::expected<std::optional<bool>, AppError> use_dev_overrides_arg(const nlohmann::json& args);
// `enabled`, required.
std::expected<bool, AppError> enabled_arg(const nlohmann::json& args);

// The positions an UpdateProjectRequest in array form needs: `id` to `disabledEnvVars`.
inline constexpr std::size_t kUpdateProjectRequiredPositions = 13;

// `request` of update_project (the value the handler looked up), as an object or in array
// form; in the array form the last four positions may be left off and then count as not
// given. A failure is worded for the key `request`.
std::expected<UpdateProjectRequest, AppError>
read_update_project_request(const nlohmann::json& value);

} // namespace desktop::remote_api
