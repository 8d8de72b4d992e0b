// Package signing: the user's Ed25519 key from a PKCS#8 PEM file, signatures over archive
// bytes in Base64 with a short key id, SHA-256 checksums in hex, and the creation of a new key
// file (0600, in a folder only its owner may enter).
#pragma once

#include "base/crypto/ed25519.hpp"
#include "zel/core/error/pack_error.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zel::core {

// The file in the package manager's home folder that packing signs with, when present.
inline constexpr std::string_view kSigningKeyFile = "signing-key.bin";

struct PackageSigningKey {
  base::crypto::Ed25519Key key;
  base::crypto::Ed25519PublicKey public_key;
};

struct ArchiveSignature {
  std::string signature; // standard Base64 with padding: 88 characters
  std::string key_id;    // the first 8 bytes of the public key, 16 lower-case hex digits
};

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);

ArchiveSignature sign_base64(std::span<const std::uint8_t> bytes, const PackageSigningKey& key);
ArchiveSignature sign_base64(std::string_view bytes, const PackageSigningKey& key);

// The text, white space around it removed, must be one PEM block labelled "PRIVATE KEY"
// holding a PKCS#8 Ed25519 key; an embedded public key must be the private key's own.
// `SigningKey` "failed to read key file {}: {}" or "failed to parse PKCS#8 PEM: {}".
std::expected<PackageSigningKey, PackError> load_signing_key(const std::filesystem::path& path);

// `<zel home>/signing-key.bin`, the machine's signing key.
std::filesystem::path machine_signing_key_file();

// The machine's key: none when it has no key file; the load's error when the file is there but
// does not load.
std::expected<std::optional<PackageSigningKey>, PackError> load_machine_signing_key();

// A new random key written as PKCS#8 PEM to `path` (0600, replacing no existing file). The
// folder is made when missing and, like an existing one, left to its owner alone (0700).
std::expected<PackageSigningKey, PackError> create_signing_key(const std::filesystem::path& path);

} // namespace zel::core
