// BLAKE2b-512 (RFC 7693), whole or fed piece by piece.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace base::crypto {

using Blake2b512Digest = std::array<std::uint8_t, 64>;

class Blake2b512 {
public:
  Blake2b512();
  ~Blake2b512();
  Blake2b512(Blake2b512&&) noexcept;
  Blake2b512& operator=(Blake2b512&&) noexcept;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes) {
    update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  Blake2b512Digest finish();

private:
  struct State;
  std::unique_ptr<State> state_;
};

Blake2b512Digest blake2b512(std::span<const std::uint8_t> bytes);

} // namespace base::crypto
