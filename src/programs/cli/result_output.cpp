#include "programs/cli/result_output.hpp"

#include "programs/remote_client/bounded_json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace programs::cli {

using Json = nlohmann::json;

std::string result_text(std::string_view body, bool terminal) {
  if (terminal) {
    const Json value = remote_client::parse_answer_json(body);
    if (!value.is_discarded())
      return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  }
  std::string text(body);
  if (text.empty() || text.back() != '\n')
    text += '\n';
  return text;
}

std::string failure_text(std::string_view command, std::string_view body) {
  auto parsed = remote_client::parse_bounded_json(body);
  const Json value = parsed ? std::move(parsed->value) : Json(Json::value_t::discarded);
  const bool too_deep = parsed && parsed->too_deep;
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
  if (too_deep)
    text += fmt::format("details: not shown, nested deeper than {} levels\n",
                        remote_client::kMaxJsonNesting);
  else if (error->contains("details") && !(*error)["details"].is_null())
    text += "details: " + (*error)["details"].dump(-1, ' ', false, Json::error_handler_t::replace) +
            "\n";
  return text;
}

} // namespace programs::cli
