// The JSON answers of the remote-control API: guard rejections, command failures, results and
// the health body. Every body is compact JSON with each object's members in ascending byte
// order of their keys.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "desktop/records/app_error.hpp"
#include "desktop/remote_api/answer.hpp"

namespace desktop::remote_api {

// Logs the rejection and answers {"error":{"message":text}}.
Answer reject_remote_request(unsigned status, std::string_view text);

// The error's own status when it carries one from 100 to 999, else the status its code maps to.
unsigned app_error_status(const AppError& error);
// {"error": the error's JSON}, with app_error_status.
Answer app_error_into_response(const AppError& error);

// 200 with the value written compactly.
Answer json_answer(const nlohmann::json& value);

// {"ok":true,"service":"brackenfold-desktop","version":<the application's version>}.
Answer handle_health();

} // namespace desktop::remote_api
