// Ed25519 signing (RFC 8032) with a private key read from a PKCS#8 PEM text.
#pragma once

#include "base/crypto/key_error.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace base::crypto {

using Ed25519Signature = std::array<std::uint8_t, 64>;
using Ed25519PublicKey = std::array<std::uint8_t, 32>;

class Ed25519Key {
public:
  // The text must be a PEM "PRIVATE KEY" block holding an Ed25519 key.
  static std::expected<Ed25519Key, KeyError> from_pkcs8_pem(std::string_view pem);
  // A key from its 32-byte seed.
  static std::expected<Ed25519Key, KeyError> from_seed(std::span<const std::uint8_t> seed);

  Ed25519Signature sign(std::span<const std::uint8_t> message) const;
  Ed25519PublicKey public_key() const;

private:
  explicit Ed25519Key(std::shared_ptr<void> key) : key_(std::move(key)) {}
  std::shared_ptr<void> key_;
};

// True when the signature is valid for the message under the public key.
bool ed25519_verify(const Ed25519PublicKey& key, std::span<const std::uint8_t> message,
                    const Ed25519Signature& signature);

} // namespace base::crypto
