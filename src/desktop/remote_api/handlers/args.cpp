#include "desktop/remote_api/handlers/args.hpp"

#include <fmt/format.h>

namespace desktop::remote_api {

AppError invalid_argument(std::string_view key, std::string_view reason) {
  return AppError{ErrorCode::ValidationError,
                  fmt::format("invalid argument '{}': {}", key, reason)};
}

const nlohmann::json& argument_value(const nlohmann::json& args, std::string_view key) {
  static const nlohmann::json kNull;
  if (!args.is_object())
    return kNull;
  const auto it = args.find(key);
  return it == args.end() ? kNull : *it;
}

std::expected<std::string, AppError> required_string_arg(const nlohmann::json& args,
                                                         std::string_view key) {
  return read_arg<std::string>(args, key);
}

std::expected<std::optional<std::string>, AppError> optional_string_arg(const nlohmann::json& args,
                                                                        std::string_view key) {
  return read_arg<std::optional<std::string>>(args, key);
}

std::expected<std::optional<std::vector<std::string>>, AppError>
optional_string_list_arg(const nlohmann::json& args, std::string_view key) {
  return read_arg<std::optional<std::vector<std::string>>>(args, key);
}

std::expected<std::optional<std::uint64_t>, AppError> optional_u64_arg(const nlohmann::json& args,
                                                                       std::string_view key) {
  return read_arg<std::optional<std::uint64_t>>(args, key);
}

std::expected<std::optional<bool>, AppError> use_dev_overrides_arg(const nlohmann::json& args) {
  return read_arg<std::optional<bool>>(args, "use_dev_overrides");
}

std::expected<bool, AppError> enabled_arg(const nlohmann::json& args) {
  return read_arg<bool>(args, "enabled");
}

std::expected<UpdateProjectRequest, AppError>
read_update_project_request(const nlohmann::json& value) {
  const auto& fields = describe(base::codec::Tag<UpdateProjectRequest>{}).fields;
  const nlohmann::json* request = &value;
  nlohmann::json named;
  if (value.is_array() && value.size() >= kUpdateProjectRequiredPositions &&
      value.size() < fields.size()) {
    // A short array names the positions it has; the keys it leaves off are then not given,
    // as they would be in the object form.
    named = nlohmann::json::object();
    for (std::size_t i = 0; i < value.size(); ++i)
      named[std::string(fields[i].key)] = value[i];
    request = &named;
  }
  auto read = base::codec::read_value<UpdateProjectRequest>(*request);
  if (!read)
    return std::unexpected(invalid_argument("request", read.error().message()));
  return std::move(*read);
}

} // namespace desktop::remote_api
