// Why a signing key could not be read.
#pragma once

#include "base/error/error_family.hpp"

#include <string>

namespace base::crypto {

// The text is not a PEM private key (OpenSSL's text where it gives one), or the seed is not a
// valid one.
struct MalformedKey {
  std::string text;
  std::string message() const { return text; }
};

// A key of another algorithm.
struct NotEd25519 {
  std::string message() const { return "not an Ed25519 key"; }
};

struct WrongSeedLength {
  std::string message() const { return "an Ed25519 seed has 32 bytes"; }
};

struct KeyOutOfMemory {
  std::string message() const { return "out of memory"; }
};

using KeyError = base::ErrorFamily<MalformedKey, NotEd25519, WrongSeedLength, KeyOutOfMemory>;

} // namespace base::crypto
