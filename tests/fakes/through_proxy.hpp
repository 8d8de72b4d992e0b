// This process's HTTPS requests sent through a proxy for the life of the object, whatever hosts
// a `no_proxy` list of the environment names (loopback among them).
#pragma once

#include "fakes/scoped_env.hpp"

#include <optional>
#include <string>

namespace fakes {

class ThroughProxy : public ScopedEnv {
public:
  explicit ThroughProxy(const std::string& origin) {
    set("https_proxy", origin);
    set("no_proxy", std::nullopt);
    set("NO_PROXY", std::nullopt);
  }
};

} // namespace fakes
