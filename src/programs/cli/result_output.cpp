#include "programs/cli/result_output.hpp"

#include <nlohmann/json.hpp>

namespace programs::cli {

using Json = nlohmann::json;

std::string result_text(std::string_view body, bool terminal) {
  if (terminal) {
    const Json value = Json::parse(body, nullptr, false);
    if (!value.is_discarded())
      return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  }
  std::string text(body);
  if (text.empty() || text.back() != '\n')
    text += '\n';
  return text;
}

std::string failure_text(std::string_view command, std::string_view body) {
  const Json value = Json::parse(body, nullptr, false);
  const Json* error = nullptr;
  if (value.is_object() && value.contains("error") && value["error"].is_object())
    error = &value["error"];
  std::string text(command);
  text += " failed: ";
  if (error == nullptr || !error->contains("message") || !(*error)["message"].is_string()) {
    text += body.empty() ? std::string("the program gave no reason") : std::string(body);
    return text + "\n";
  }
  text += (*error)["message"].get<std::string>() + "\n";
  if (error->contains("details") && !(*error)["details"].is_null())
    text += "details: " + (*error)["details"].dump(-1, ' ', false, Json::error_handler_t::replace) +
            "\n";
  return text;
}

} // namespace programs::cli
