#include "base/crypto/blake2b.hpp"

#include "base/log/panic.hpp"

#include <openssl/evp.h>

namespace base::crypto {

struct Blake2b512::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Blake2b512::Blake2b512() : state_(std::make_unique<State>()) {
  if (state_->ctx == nullptr || EVP_DigestInit_ex(state_->ctx, EVP_blake2b512(), nullptr) != 1)
    base::panic("BLAKE2b-512 is not available from the crypto library");
}
Blake2b512::~Blake2b512() = default;
Blake2b512::Blake2b512(Blake2b512&&) noexcept = default;
Blake2b512& Blake2b512::operator=(Blake2b512&&) noexcept = default;

void Blake2b512::update(std::span<const std::uint8_t> bytes) {
  EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size());
}

Blake2b512Digest Blake2b512::finish() {
  Blake2b512Digest out{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(state_->ctx, out.data(), &size);
  return out;
}

Blake2b512Digest blake2b512(std::span<const std::uint8_t> bytes) {
  Blake2b512 hash;
  hash.update(bytes);
  return hash.finish();
}

} // namespace base::crypto
