#include "zel/core/error/pack_error.hpp"

namespace zel::core {

std::string PackError::message() const {
  switch (kind) {
  case Kind::Io: return io ? io->message() : std::string();
  case Kind::Zip: return "Zip error: " + text;
  case Kind::SigningKey: return "Invalid signing key: " + text;
  case Kind::IgnorePattern: return "Ignore pattern error: " + text;
  case Kind::GlobPattern: return "Invalid glob pattern: " + text;
  }
  return {};
}

CauseChain PackError::causes() const {
  // The other variants already show their payload's text in their message.
  if (kind == Kind::Io && io)
    return chain_of(io->source);
  return {};
}

std::string PackError::debug() const {
  static constexpr std::string_view kNames[] = {"Io", "Zip", "SigningKey", "IgnorePattern",
                                                "GlobPattern"};
  DebugForm form(kNames[static_cast<int>(kind)]);
  if (kind == Kind::Io) {
    if (io)
      form.nested("0", debug_of(*io));
  } else {
    form.field("0", text);
  }
  return form.str();
}

} // namespace zel::core
