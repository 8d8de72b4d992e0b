#include "desktop/api/error_body_message.hpp"

#include "base/text/trim.hpp"

#include <nlohmann/json.hpp>

namespace desktop::api {
namespace {

const nlohmann::json* text_member(const nlohmann::json& object, const char* key) {
  if (!object.is_object())
    return nullptr;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string() ||
      base::text::trim_whitespace(found->get_ref<const std::string&>()).empty())
    return nullptr;
  return &*found;
}

} // namespace

std::string error_body_message(std::string_view body) {
  const auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object())
    return std::string(body);
  const nlohmann::json* message = text_member(parsed, "error");
  if (message == nullptr) {
    if (const auto error = parsed.find("error"); error != parsed.end())
      message = text_member(*error, "message");
  }
  if (message == nullptr)
    message = text_member(parsed, "message");
  return message != nullptr ? message->get<std::string>() : std::string(body);
}

} // namespace desktop::api
