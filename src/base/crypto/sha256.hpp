// SHA-256 and MD5 digests, streamed or in one call, and their lower-case hexadecimal form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base::crypto {

using Sha256Digest = std::array<std::uint8_t, 32>;
using Md5Digest = std::array<std::uint8_t, 16>;

// An incremental SHA-256 context. Uses the CPU's SHA extensions where OpenSSL finds them.
class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;

  void update(const void* data, std::size_t size);
  void update(std::string_view text) { update(text.data(), text.size()); }
  // Ends the stream; the context must not be used again.
  Sha256Digest finish();

private:
  void* ctx_;
};

class Md5 {
public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void update(const void* data, std::size_t size);
  void update(std::string_view text) { update(text.data(), text.size()); }
  Md5Digest finish();

private:
  void* ctx_;
};

Sha256Digest sha256(std::string_view data);
Md5Digest md5(std::string_view data);

// Two lower-case hexadecimal digits per byte, in order, no separator.
std::string to_hex(std::span<const std::uint8_t> bytes);

} // namespace base::crypto
