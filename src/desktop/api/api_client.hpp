// The cloud service's client, one for the whole run and shared by every command: the HTTP
// client whose connections all cloud calls pool, the service's origin, what waits between
// attempts, and the lock that lets one token renewal run at a time.
#pragma once

#include "base/http/client.hpp"
#include "desktop/api/renewal_state.hpp"
#include "desktop/api/sleeper.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace desktop::api {

enum class Method { Get, Post, Put, Patch, Delete };

// "GET", "POST", "PUT", "PATCH", "DELETE".
std::string_view method_name(Method method);

class ApiClient {
public:
  // The service at the origin the build names (base::endpoints), waiting for real.
  ApiClient();
  // The service at `origin` (scheme and host, no trailing "/"), waiting with `sleeper`.
  ApiClient(std::string origin, std::shared_ptr<Sleeper> sleeper);
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;
  // Movable, so that the run sequence can hand it to the managed state.
  ApiClient(ApiClient&&) = default;
  ApiClient& operator=(ApiClient&&) = default;

  // A second client for work that outlives the borrow of this one (a report sent in the
  // background): the same connections, origin, waits and token renewal.
  ApiClient share() const;

  const base::http::Client& http() const { return http_; }
  const std::string& origin() const { return origin_; }
  // The origin followed directly by `path` ("/v1/...", query already encoded).
  std::string url(std::string_view path) const;
  Sleeper& sleeper() const { return *sleeper_; }

  // Held while tokens are renewed after a 401, so that callers meeting a 401 together renew
  // once: the first renews, the others wait and then take its outcome.
  std::mutex& renewal_lock() const { return renewal_->lock; }
  RenewalState& renewal() const { return *renewal_; }

private:
  ApiClient(base::http::Client http, std::string origin, std::shared_ptr<Sleeper> sleeper,
            std::shared_ptr<RenewalState> renewal);

  base::http::Client http_;
  std::string origin_;
  std::shared_ptr<Sleeper> sleeper_;
  std::shared_ptr<RenewalState> renewal_ = std::make_shared<RenewalState>();
};

} // namespace desktop::api
