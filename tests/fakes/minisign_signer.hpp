// A minisign key pair made at test time, signing data the way the project's release tooling
// signs updates: the signature file text ("ED", the BLAKE2b-512 prehash, or the older "Ed"
// form over the data itself), and the public key in the Base64 form settings carry.
#pragma once

#include "base/crypto/base64.hpp"
#include "base/crypto/blake2b.hpp"
#include "base/crypto/minisign.hpp"

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace fakes {

class MinisignSigner {
public:
  MinisignSigner() {
    std::random_device random;
    std::vector<std::uint8_t> seed(32);
    for (auto& b : seed)
      b = static_cast<std::uint8_t>(random());
    for (auto& b : public_key_.key_id)
      b = static_cast<std::uint8_t>(random());
    key_.emplace(*base::crypto::Ed25519Key::from_seed(seed));
    public_key_.key = key_->public_key();
  }

  const base::crypto::MinisignPublicKey& public_key() const { return public_key_; }
  // Base64 of the public key file, as the updater's settings hold it.
  std::string public_key_base64() const {
    return base::crypto::base64_encode(public_key_.to_file_text());
  }

  // The text of the signature file of `data`.
  std::string sign(std::string_view data, std::string trusted_comment = "timestamp:1700000000",
                   bool prehashed = true) const {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    base::crypto::Ed25519Signature signature;
    if (prehashed) {
      const auto digest = base::crypto::blake2b512(bytes);
      signature = key_->sign(digest);
    } else {
      signature = key_->sign(bytes);
    }
    std::vector<std::uint8_t> record{'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
    record.insert(record.end(), public_key_.key_id.begin(), public_key_.key_id.end());
    record.insert(record.end(), signature.begin(), signature.end());
    std::vector<std::uint8_t> global_input(signature.begin(), signature.end());
    global_input.insert(global_input.end(), trusted_comment.begin(), trusted_comment.end());
    const auto global = key_->sign(global_input);
    return "untrusted comment: signature from a test key\n" + base::crypto::base64_encode(record) +
           "\ntrusted comment: " + trusted_comment + "\n" + base::crypto::base64_encode(global) +
           "\n";
  }

  // The signature as an update manifest carries it: Base64 of the signature file.
  std::string sign_base64(std::string_view data) const {
    return base::crypto::base64_encode(sign(data));
  }

private:
  std::optional<base::crypto::Ed25519Key> key_;
  base::crypto::MinisignPublicKey public_key_;
};

} // namespace fakes
