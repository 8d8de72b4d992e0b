// Minisign signatures: the public key and signature file formats, and verification of data
// (or of a file, read piece by piece) against them. Signatures of the "ED" algorithm sign the
// BLAKE2b-512 hash of the data; the older "Ed" form signs the data itself. The trusted
// comment is covered by the second, global signature.
#pragma once

#include "base/crypto/ed25519.hpp"
#include "base/error/error_family.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace base::crypto {

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MalformedPublicKey {
  std::string detail;
  std::string message() const;
};
struct MalformedSignature {
  std::string detail;
  std::string message() const;
};
struct KeyMismatch {
  std::string message() const;
};
struct SignatureInvalid {
  std::string message() const;
};
struct UnreadableData {
  std::string detail;
  std::string message() const;
};

using MinisignError = base::ErrorFamily<MalformedPublicKey, MalformedSignature, KeyMismatch,
                                        SignatureInvalid, UnreadableData>;

struct MinisignPublicKey {
  MinisignKeyId key_id{};
  Ed25519PublicKey key{};

  // The text of a public key file: an "untrusted comment:" line, then the Base64 key record.
  static std::expected<MinisignPublicKey, MinisignError> parse(std::string_view text);
  // The Base64 encoding of a whole public key file (the form settings carry).
  static std::expected<MinisignPublicKey, MinisignError> from_base64(std::string_view text);

  // The public key file's text.
  std::string to_file_text() const;
};

struct MinisignSignature {
  bool prehashed = true;
  MinisignKeyId key_id{};
  Ed25519Signature signature{};
  std::string trusted_comment;
  Ed25519Signature global_signature{};

  // The text of a signature file (four lines), or the Base64 encoding of that text.
  static std::expected<MinisignSignature, MinisignError> parse(std::string_view text);
};

// The key id as minisign shows it: 16 upper-case hex digits, last byte first.
std::string minisign_key_id_text(const MinisignKeyId& id);

std::expected<void, MinisignError> verify_minisign(const MinisignPublicKey& key,
                                                   const MinisignSignature& signature,
                                                   std::span<const std::uint8_t> data);

// The same for the content of a file, hashed piece by piece for prehashed signatures.
std::expected<void, MinisignError> verify_minisign_file(const MinisignPublicKey& key,
                                                        const MinisignSignature& signature,
                                                        const std::filesystem::path& file);

} // namespace base::crypto
