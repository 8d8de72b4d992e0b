#include "base/crypto/sha256.hpp"

#include <cstdlib>
#include <openssl/evp.h>

namespace base::crypto {
namespace {

EVP_MD_CTX* new_context(const EVP_MD* md) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Only an allocation failure can make these fail; there is nothing sensible to return then.
  if (ctx == nullptr || EVP_DigestInit_ex(ctx, md, nullptr) != 1)
    std::abort();
  return ctx;
}

template <std::size_t N> std::array<std::uint8_t, N> finish_context(void* ctx) {
  std::array<std::uint8_t, N> out{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx), out.data(), &size);
  return out;
}

} // namespace

Sha256::Sha256() : ctx_(new_context(EVP_sha256())) {}
Sha256::~Sha256() {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
}
Sha256::Sha256(Sha256&& other) noexcept : ctx_(other.ctx_) {
  other.ctx_ = nullptr;
}
Sha256& Sha256::operator=(Sha256&& other) noexcept {
  if (this != &other) {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
    ctx_ = other.ctx_;
    other.ctx_ = nullptr;
  }
  return *this;
}
void Sha256::update(const void* data, std::size_t size) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, size);
}
Sha256Digest Sha256::finish() {
  return finish_context<32>(ctx_);
}

Md5::Md5() : ctx_(new_context(EVP_md5())) {}
Md5::~Md5() {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
}
void Md5::update(const void* data, std::size_t size) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, size);
}
Md5Digest Md5::finish() {
  return finish_context<16>(ctx_);
}

Sha256Digest sha256(std::string_view data) {
  Sha256 hash;
  hash.update(data);
  return hash.finish();
}

Md5Digest md5(std::string_view data) {
  Md5 hash;
  hash.update(data);
  return hash.finish();
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

} // namespace base::crypto
