#include "desktop/remote_api/handlers/args.hpp"

#include <fmt/format.h>

#include "base/codec/describe.hpp"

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
  const auto& desc = describe(base::codec::Tag<UpdateProjectRequest>{});
  const auto refused = [](const base::codec::ReadError& error) {
    return std::unexpected(invalid_argument("request", error.message()));
  };
  if (!value.is_array() || value.size() >= desc.fields.size()) {
    auto read = base::codec::read_value<UpdateProjectRequest>(value);
    if (!read)
      return refused(read.error());
    return std::move(*read);
  }
  // Every position up to `disabledEnvVars` is required, so a shorter array misses the one at
  // its own length.
  if (value.size() < kUpdateProjectRequiredPositions)
    return std::unexpected(invalid_argument(
        "request", base::codec::invalid_length(value.size(), desc.array_expecting)));
  // The elements are checked in position order, as a whole array's are: padded with nulls,
  // which each of the last four positions takes.
  nlohmann::json padded = value;
  while (padded.size() < desc.fields.size())
    padded.push_back(nullptr);
  if (auto checked = base::codec::read_value<UpdateProjectRequest>(padded); !checked)
    return refused(checked.error());
  // The positions it has, by name: the keys it leaves off are then not given, as they would be
  // in the object form, where a null would clear them.
  nlohmann::json named = nlohmann::json::object();
  for (std::size_t i = 0; i < value.size(); ++i)
    named[std::string(desc.fields[i].key)] = value[i];
  auto read = base::codec::read_value<UpdateProjectRequest>(named);
  if (!read)
    return refused(read.error());
  return std::move(*read);
}

} // namespace desktop::remote_api
