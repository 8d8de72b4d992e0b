#include "zel/core/error/fetch_manifest_error.hpp"

namespace zel::core {

CauseChain LockError::causes() const {
  if (auto cause = toml.cause())
    return {*cause};
  return {};
}

std::string LockError::debug() const {
  return DebugForm("Toml").field("0", toml.message()).str();
}

} // namespace zel::core
