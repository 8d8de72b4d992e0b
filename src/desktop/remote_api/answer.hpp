// One HTTP answer of the remote-control API, before the server frames it.
#pragma once

#include <string>
#include <string_view>

namespace desktop::remote_api {

inline constexpr std::string_view kJsonType = "application/json";
inline constexpr std::string_view kPlainTextType = "text/plain; charset=utf-8";

struct Answer {
  unsigned status = 200;
  std::string content_type; // empty for an answer without a body
  std::string body;
};

} // namespace desktop::remote_api
