#include "desktop/api/api_client.hpp"

#include "base/endpoints/endpoints.hpp"
#include "desktop/api/http.hpp"

namespace desktop::api {

std::string_view method_name(Method method) {
  switch (method) {
  case Method::Get: return "GET";
  case Method::Post: return "POST";
  case Method::Put: return "PUT";
  case Method::Patch: return "PATCH";
  case Method::Delete: return "DELETE";
  }
  return "GET";
}

ApiClient::ApiClient() : ApiClient(base::endpoints::cloud_api_origin(), system_sleeper()) {}

ApiClient::ApiClient(std::string origin, std::shared_ptr<Sleeper> sleeper)
    : http_(api::build_http_client()), origin_(std::move(origin)), sleeper_(std::move(sleeper)) {}

ApiClient::ApiClient(base::http::Client http, std::string origin, std::shared_ptr<Sleeper> sleeper,
                     std::shared_ptr<RenewalState> renewal)
    : http_(std::move(http)), origin_(std::move(origin)), sleeper_(std::move(sleeper)),
      renewal_(std::move(renewal)) {}

ApiClient ApiClient::share() const {
  return ApiClient(http_, origin_, sleeper_, renewal_);
}

std::string ApiClient::url(std::string_view path) const {
  std::string out;
  out.reserve(origin_.size() + path.size());
  out += origin_;
  out += path;
  return out;
}

} // namespace desktop::api
