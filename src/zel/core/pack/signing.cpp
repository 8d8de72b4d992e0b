#include "zel/core/pack/signing.hpp"

#include "zel/config/config.hpp"

#include "base/crypto/base64.hpp"
#include "base/crypto/sha256.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/read_whole_file.hpp"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBegin = "-----BEGIN PRIVATE KEY-----";
// A PEM key of any kind is a few kilobytes; an Ed25519 one is 119 bytes.
constexpr std::size_t kMaxSigningKeyBytes = 64 * 1024;
constexpr std::string_view kEnd = "-----END PRIVATE KEY-----";
// PKCS#8 v1 of an Ed25519 key (RFC 8410): this header, then the 32-byte private key.
constexpr std::array<std::uint8_t, 16> kPkcs8Header = {
    0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
// The tail of a v2 structure that carries the public key: [1] BIT STRING of 32 bytes.
constexpr std::array<std::uint8_t, 3> kPublicKeyTag = {0x81, 0x21, 0x00};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_space(text.back()))
    text.remove_suffix(1);
  return text;
}

PackError parse_error(std::string_view detail) {
  return PackError::SigningKey{fmt::format("failed to parse PKCS#8 PEM: {}", detail)};
}

// The DER bytes of the one "PRIVATE KEY" block the text is.
std::expected<std::vector<std::uint8_t>, PackError> pem_body(std::string_view text) {
  if (!text.starts_with(kBegin) || !text.ends_with(kEnd) ||
      text.size() < kBegin.size() + kEnd.size())
    return std::unexpected(parse_error("PEM type label invalid: expected \"PRIVATE KEY\""));
  std::string_view body = text.substr(kBegin.size(), text.size() - kBegin.size() - kEnd.size());
  std::string base64;
  for (char c : body)
    if (!is_space(c))
      base64.push_back(c);
  auto der = base::crypto::base64_decode(base64);
  if (!der)
    return std::unexpected(parse_error("PEM Base64 error"));
  return std::move(*der);
}

// An embedded public key must be the one the private key gives.
bool embedded_public_key_matches(std::span<const std::uint8_t> der,
                                 const base::crypto::Ed25519PublicKey& derived) {
  constexpr std::size_t kTail = kPublicKeyTag.size() + 32;
  if (der.size() < kPkcs8Header.size() + 32 + kTail || der[4] != 0x01)
    return true;
  auto tail = der.subspan(der.size() - kTail);
  if (!std::equal(kPublicKeyTag.begin(), kPublicKeyTag.end(), tail.begin()))
    return true;
  return std::equal(derived.begin(), derived.end(), tail.begin() + kPublicKeyTag.size());
}

std::string pem_of(std::span<const std::uint8_t> der) {
  const std::string base64 = base::crypto::base64_encode(der);
  std::string out(kBegin);
  out += '\n';
  for (std::size_t i = 0; i < base64.size(); i += 64)
    out += base64.substr(i, 64) + '\n';
  out += kEnd;
  out += '\n';
  return out;
}

PackError io_error(std::string op, fs::path path, std::error_code code) {
  return PackError::Io{{std::move(op), std::move(path), base::fs::IoError::from_code(code)}};
}

} // namespace

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  return sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string sha256_hex(std::string_view bytes) {
  return base::crypto::to_hex(base::crypto::sha256(bytes));
}

ArchiveSignature sign_base64(std::span<const std::uint8_t> bytes, const PackageSigningKey& key) {
  const auto signature = key.key.sign(bytes);
  return {base::crypto::base64_encode(signature),
          base::crypto::to_hex(std::span(key.public_key).first(8))};
}

ArchiveSignature sign_base64(std::string_view bytes, const PackageSigningKey& key) {
  return sign_base64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                     key);
}

std::expected<PackageSigningKey, PackError> load_signing_key(const fs::path& path) {
  // Read as a regular file of a key's size: a pipe or a device in the key's place would keep
  // the pack (and the Release) waiting, or fill the memory, without end.
  auto text = platform::fs::read_regular_file(path, kMaxSigningKeyBytes);
  if (!text || !base::text::is_valid_utf8(*text))
    return std::unexpected(PackError::SigningKey{
        fmt::format("failed to read key file {}: {}", base::text::path_to_utf8_lossy(path),
                    text ? "stream did not contain valid UTF-8" : text.error().message())});
  const std::string_view pem = trim(*text);
  auto der = pem_body(pem);
  if (!der)
    return std::unexpected(std::move(der.error()));
  auto key = base::crypto::Ed25519Key::from_pkcs8_pem(pem);
  if (!key)
    return std::unexpected(parse_error(key.error().message()));
  PackageSigningKey out{*key, key->public_key()};
  if (!embedded_public_key_matches(*der, out.public_key))
    return std::unexpected(parse_error("public key does not match the private key"));
  return out;
}

std::expected<PackageSigningKey, PackError> create_signing_key(const fs::path& path) {
  const fs::path folder = path.parent_path();
  std::error_code ec;
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (!ec)
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec)
      return std::unexpected(io_error("create signing key folder", folder, ec));
  }
  std::array<std::uint8_t, 32> seed{};
  if (RAND_bytes(seed.data(), static_cast<int>(seed.size())) != 1)
    return std::unexpected(
        io_error("generate signing key for", path, std::make_error_code(std::errc::io_error)));
  auto key = base::crypto::Ed25519Key::from_seed(seed);
  if (!key)
    return std::unexpected(parse_error(key.error().message()));
  std::vector<std::uint8_t> der(kPkcs8Header.begin(), kPkcs8Header.end());
  der.insert(der.end(), seed.begin(), seed.end());
  const std::string pem = pem_of(der);

  auto file = platform::fs::create_new(path, 0600);
  if (!file)
    return std::unexpected(io_error("create signing key file", path, file.error()));
  auto written = platform::fs::write_all(file->get(), pem.data(), pem.size());
  if (written)
    written = platform::fs::close(std::move(*file));
  if (!written) {
    static_cast<void>(platform::fs::remove_file(path));
    return std::unexpected(io_error("write signing key file", path, written.error()));
  }
  return PackageSigningKey{*key, key->public_key()};
}

std::filesystem::path machine_signing_key_file() {
  return config::config_home_dir() / kSigningKeyFile;
}

std::expected<std::optional<PackageSigningKey>, PackError> load_machine_signing_key() {
  const std::filesystem::path file = machine_signing_key_file();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return std::nullopt;
  auto key = load_signing_key(file);
  if (!key)
    return std::unexpected(std::move(key.error()));
  return std::optional(std::move(*key));
}

} // namespace zel::core
