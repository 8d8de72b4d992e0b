// One call to SideFX package hosting's remote-procedure-call endpoint: a multipart POST whose
// "json" field names the method with its positional and keyword arguments, with the file bytes
// of an upload chunk as a "data" part, authorised by a SideFX access token. The answer as a JSON
// value, or the AppError of its failure.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/http/client.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::creator::storage_sidefx {

// The compact payload: [method, args, kwargs], object members in ascending key order.
std::string rpc_payload(std::string_view method, const std::vector<nlohmann::json>& args,
                        const nlohmann::json& kwargs);

// Sent once to the SideFX base URL's "/api/". A 2xx answer typed application/octet-stream is
// JSON null, unread; any other 2xx is its parsed body, whatever it holds.
std::expected<nlohmann::json, AppError>
sidefx_rpc_call(std::optional<std::string> file, const base::http::Client& client,
                std::string_view access_token, std::string_view method,
                const std::vector<nlohmann::json>& args, const nlohmann::json& kwargs);

} // namespace desktop::creator::storage_sidefx
