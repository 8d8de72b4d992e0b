#include "base/crypto/minisign.hpp"

#include "base/crypto/base64.hpp"
#include "base/crypto/blake2b.hpp"

#include <cstring>
#include <fstream>
#include <vector>

namespace base::crypto {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The text's lines without their line ends ("\n" or "\r\n"); a last line without one counts.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  return std::string(text);
}

bool is_minisign_text(std::string_view text) {
  return text.starts_with(kUntrusted);
}

std::expected<std::string, MinisignError> decoded_text(std::string_view text, bool key) {
  if (is_minisign_text(text))
    return std::string(text);
  auto bytes = base64_decode(trimmed(text));
  if (!bytes) {
    const std::string detail = "it is neither minisign text nor its Base64 encoding";
    return std::unexpected(key ? MinisignError{MalformedPublicKey{detail}}
                               : MinisignError{MalformedSignature{detail}});
  }
  return std::string(bytes->begin(), bytes->end());
}

bool verify(const Ed25519PublicKey& key, std::span<const std::uint8_t> message,
            const Ed25519Signature& signature) {
  return ed25519_verify(key, message, signature);
}

std::expected<void, MinisignError> check_global(const MinisignPublicKey& key,
                                                const MinisignSignature& signature) {
  std::vector<std::uint8_t> signed_part(signature.signature.begin(), signature.signature.end());
  signed_part.insert(signed_part.end(), signature.trusted_comment.begin(),
                     signature.trusted_comment.end());
  if (!verify(key.key, signed_part, signature.global_signature))
    return std::unexpected(MinisignError{SignatureInvalid{}});
  return {};
}

std::expected<void, MinisignError> check_key(const MinisignPublicKey& key,
                                             const MinisignSignature& signature) {
  if (key.key_id != signature.key_id)
    return std::unexpected(MinisignError{KeyMismatch{}});
  return {};
}

} // namespace

std::string MalformedPublicKey::message() const {
  return "the public key is not a minisign key: " + detail;
}
std::string MalformedSignature::message() const {
  return "the signature is not a minisign signature: " + detail;
}
std::string KeyMismatch::message() const {
  return "the signature was made with another key than the one it is checked against";
}
std::string SignatureInvalid::message() const {
  return "the signature does not match the data";
}
std::string UnreadableData::message() const {
  return "the signed data cannot be read: " + detail;
}

std::string minisign_key_id_text(const MinisignKeyId& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out.push_back(kHex[*it >> 4]);
    out.push_back(kHex[*it & 15]);
  }
  return out;
}

std::expected<MinisignPublicKey, MinisignError> MinisignPublicKey::parse(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted))
    return std::unexpected(MinisignError{MalformedPublicKey{"no untrusted comment line"}});
  const auto record = base64_decode(trimmed(lines[1]));
  if (!record || record->size() != 42)
    return std::unexpected(
        MinisignError{MalformedPublicKey{"the key record is not 42 bytes of Base64"}});
  if ((*record)[0] != 'E' || (*record)[1] != 'd')
    return std::unexpected(MinisignError{MalformedPublicKey{"the key is not an Ed25519 key"}});
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), record->data() + 2, 8);
  std::memcpy(key.key.data(), record->data() + 10, 32);
  return key;
}

std::expected<MinisignPublicKey, MinisignError>
MinisignPublicKey::from_base64(std::string_view text) {
  auto file = decoded_text(text, true);
  if (!file)
    return std::unexpected(file.error());
  return parse(*file);
}

std::string MinisignPublicKey::to_file_text() const {
  std::vector<std::uint8_t> record{'E', 'd'};
  record.insert(record.end(), key_id.begin(), key_id.end());
  record.insert(record.end(), key.begin(), key.end());
  return "untrusted comment: minisign public key " + minisign_key_id_text(key_id) + "\n" +
         base64_encode(record) + "\n";
}

std::expected<MinisignSignature, MinisignError> MinisignSignature::parse(std::string_view text) {
  auto file = decoded_text(text, false);
  if (!file)
    return std::unexpected(file.error());
  const auto lines = lines_of(*file);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return std::unexpected(
        MinisignError{MalformedSignature{"expected four lines with the two comments"}});
  }
  const auto record = base64_decode(trimmed(lines[1]));
  if (!record || record->size() != 74) {
    return std::unexpected(
        MinisignError{MalformedSignature{"the signature record is not 74 bytes of Base64"}});
  }
  MinisignSignature signature;
  if ((*record)[0] == 'E' && (*record)[1] == 'D')
    signature.prehashed = true;
  else if ((*record)[0] == 'E' && (*record)[1] == 'd')
    signature.prehashed = false;
  else
    return std::unexpected(MinisignError{MalformedSignature{"unknown signature algorithm"}});
  std::memcpy(signature.key_id.data(), record->data() + 2, 8);
  std::memcpy(signature.signature.data(), record->data() + 10, 64);
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const auto global = base64_decode(trimmed(lines[3]));
  if (!global || global->size() != 64) {
    return std::unexpected(
        MinisignError{MalformedSignature{"the global signature is not 64 bytes of Base64"}});
  }
  std::memcpy(signature.global_signature.data(), global->data(), 64);
  return signature;
}

std::expected<void, MinisignError> verify_minisign(const MinisignPublicKey& key,
                                                   const MinisignSignature& signature,
                                                   std::span<const std::uint8_t> data) {
  if (auto same = check_key(key, signature); !same)
    return same;
  bool valid = false;
  if (signature.prehashed) {
    const auto digest = blake2b512(data);
    valid = verify(key.key, digest, signature.signature);
  } else {
    valid = verify(key.key, data, signature.signature);
  }
  if (!valid)
    return std::unexpected(MinisignError{SignatureInvalid{}});
  return check_global(key, signature);
}

std::expected<void, MinisignError> verify_minisign_file(const MinisignPublicKey& key,
                                                        const MinisignSignature& signature,
                                                        const std::filesystem::path& file) {
  if (auto same = check_key(key, signature); !same)
    return same;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::unexpected(MinisignError{UnreadableData{file.string()}});
  if (!signature.prehashed) {
    std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    if (in.bad())
      return std::unexpected(MinisignError{UnreadableData{file.string()}});
    return verify_minisign(key, signature, data);
  }
  Blake2b512 hash;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = in.gcount();
    if (got > 0)
      hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  if (in.bad())
    return std::unexpected(MinisignError{UnreadableData{file.string()}});
  const auto digest = hash.finish();
  if (!verify(key.key, digest, signature.signature))
    return std::unexpected(MinisignError{SignatureInvalid{}});
  return check_global(key, signature);
}

} // namespace base::crypto
