#include "base/crypto/ed25519.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace base::crypto {
namespace {

std::string openssl_error_text(std::string_view fallback) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0)
    return std::string(fallback);
  char buffer[256];
  ERR_error_string_n(code, buffer, sizeof buffer);
  return buffer;
}

std::shared_ptr<void> own(EVP_PKEY* key) {
  return std::shared_ptr<void>(key, [](void* p) { EVP_PKEY_free(static_cast<EVP_PKEY*>(p)); });
}

} // namespace

std::expected<Ed25519Key, KeyError> Ed25519Key::from_pkcs8_pem(std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr)
    return std::unexpected(KeyOutOfMemory{});
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (key == nullptr)
    return std::unexpected(MalformedKey{openssl_error_text("not a PEM private key")});
  if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(key);
    return std::unexpected(NotEd25519{});
  }
  return Ed25519Key(own(key));
}

std::expected<Ed25519Key, KeyError> Ed25519Key::from_seed(std::span<const std::uint8_t> seed) {
  if (seed.size() != 32)
    return std::unexpected(WrongSeedLength{});
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
  if (key == nullptr)
    return std::unexpected(MalformedKey{openssl_error_text("invalid Ed25519 seed")});
  return Ed25519Key(own(key));
}

Ed25519Signature Ed25519Key::sign(std::span<const std::uint8_t> message) const {
  Ed25519Signature out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::size_t size = out.size();
  if (ctx != nullptr &&
      EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_.get())) == 1) {
    EVP_DigestSign(ctx, out.data(), &size, message.data(), message.size());
  }
  EVP_MD_CTX_free(ctx);
  return out;
}

Ed25519PublicKey Ed25519Key::public_key() const {
  Ed25519PublicKey out{};
  std::size_t size = out.size();
  EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(key_.get()), out.data(), &size);
  return out;
}

bool ed25519_verify(const Ed25519PublicKey& key, std::span<const std::uint8_t> message,
                    const Ed25519Signature& signature) {
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  if (pkey == nullptr)
    return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx != nullptr && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
            EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(),
                             message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  ERR_clear_error();
  return ok;
}

} // namespace base::crypto
