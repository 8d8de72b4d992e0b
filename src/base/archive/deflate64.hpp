// A streaming decoder of Deflate64 ("enhanced deflate"): deflate with a 64 KiB window,
// length code 285 carrying 16 extra bits (lengths 3 to 65538) and distance codes 30 and 31.
#pragma once

#include "base/archive/zip_error.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace base::archive {

class Deflate64Decoder {
public:
  // `pull` hands over the next piece of compressed input; an empty piece means the end. Its
  // failures pass through unchanged; damaged data fails as an I/O error with the decoder's text.
  using Pull = std::function<std::expected<std::span<const std::uint8_t>, ZipError>()>;

  explicit Deflate64Decoder(Pull pull);

  // Up to `size` decoded bytes; 0 once the last block has ended.
  std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size);

  struct Huffman {
    std::array<std::uint16_t, 16> count{};
    std::vector<std::uint16_t> symbol;
  };

private:
  enum class State { Header, Stored, Codes, Done };

  std::expected<std::uint32_t, ZipError> bits(int need);
  std::expected<int, ZipError> decode(const Huffman& table);
  std::expected<void, ZipError> read_header();
  std::expected<void, ZipError> read_dynamic_tables();
  void emit(std::uint8_t byte, std::uint8_t* out, std::size_t& produced);

  Pull pull_;
  std::span<const std::uint8_t> input_;
  std::uint64_t bit_buffer_ = 0;
  int bit_count_ = 0;

  State state_ = State::Header;
  bool last_block_ = false;
  std::uint32_t stored_left_ = 0;
  Huffman lengths_, distances_;

  std::vector<std::uint8_t> window_;
  std::uint32_t window_pos_ = 0;
  std::uint64_t total_out_ = 0;
  std::uint32_t copy_left_ = 0;
  std::uint32_t copy_distance_ = 0;
};

} // namespace base::archive
