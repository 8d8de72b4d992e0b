#include "base/archive/deflate64.hpp"

namespace base::archive {
namespace {

constexpr std::uint32_t kWindowSize = 1u << 16;
constexpr std::uint32_t kWindowMask = kWindowSize - 1;
constexpr int kMaxBits = 15;

// Lengths for symbols 257..285; Deflate64 gives 285 the base 3 and 16 extra bits.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Distances for codes 0..31; codes 30 and 31 exist only in Deflate64.
constexpr std::uint32_t kDistanceBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                             17,   25,   33,   49,    65,    97,    129,   193,
                                             257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                             4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t kDistanceExtra[32] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3, 4,
                                             4,  5,  5,  6,  6,  7,  7,  8,  8,  9, 9,
                                             10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

// Canonical code from code lengths; false when the lengths over-subscribe the code space.
bool build(Deflate64Decoder::Huffman& table, const std::uint8_t* lengths, int count) {
  table.count.fill(0);
  for (int i = 0; i < count; ++i)
    ++table.count[lengths[i]];
  if (table.count[0] == count) {
    table.symbol.clear();
    return true;
  }
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    left <<= 1;
    left -= table.count[len];
    if (left < 0)
      return false;
  }
  std::array<std::uint16_t, kMaxBits + 1> offsets{};
  for (int len = 1; len < kMaxBits; ++len)
    offsets[len + 1] = offsets[len] + table.count[len];
  table.symbol.assign(count, 0);
  for (int i = 0; i < count; ++i)
    if (lengths[i] != 0)
      table.symbol[offsets[lengths[i]]++] = static_cast<std::uint16_t>(i);
  return true;
}

} // namespace

Deflate64Decoder::Deflate64Decoder(Pull pull) : pull_(std::move(pull)), window_(kWindowSize) {}

std::expected<std::uint32_t, ZipError> Deflate64Decoder::bits(int need) {
  while (bit_count_ < need) {
    if (input_.empty()) {
      auto next = pull_();
      if (!next)
        return std::unexpected(next.error());
      if (next->empty())
        return std::unexpected(ZipError::io_text("unexpected end of deflate64 stream"));
      input_ = *next;
    }
    bit_buffer_ |= static_cast<std::uint64_t>(input_.front()) << bit_count_;
    input_ = input_.subspan(1);
    bit_count_ += 8;
  }
  auto value = static_cast<std::uint32_t>(bit_buffer_ & ((1ull << need) - 1));
  bit_buffer_ >>= need;
  bit_count_ -= need;
  return value;
}

std::expected<int, ZipError> Deflate64Decoder::decode(const Huffman& table) {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    auto bit = bits(1);
    if (!bit)
      return std::unexpected(bit.error());
    code |= static_cast<int>(*bit);
    int count = table.count[len];
    if (code - count < first)
      return table.symbol[index + (code - first)];
    index += count;
    first += count;
    first <<= 1;
    code <<= 1;
  }
  return std::unexpected(ZipError::io_text("invalid deflate64 code"));
}

std::expected<void, ZipError> Deflate64Decoder::read_dynamic_tables() {
  auto hlit = bits(5), hdist = bits(5), hclen = bits(4);
  if (!hlit || !hdist || !hclen)
    return std::unexpected(ZipError::io_text("unexpected end of deflate64 stream"));
  int literal_count = static_cast<int>(*hlit) + 257, distance_count = static_cast<int>(*hdist) + 1;
  if (literal_count > 286)
    return std::unexpected(ZipError::io_text("too many length symbols in deflate64 block"));
  static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};
  std::uint8_t code_lengths[19] = {};
  for (std::uint32_t i = 0; i < *hclen + 4; ++i) {
    auto len = bits(3);
    if (!len)
      return std::unexpected(len.error());
    code_lengths[kOrder[i]] = static_cast<std::uint8_t>(*len);
  }
  Huffman code_table;
  if (!build(code_table, code_lengths, 19))
    return std::unexpected(ZipError::io_text("invalid code lengths set"));
  std::uint8_t lengths[286 + 32] = {};
  int filled = 0;
  while (filled < literal_count + distance_count) {
    auto symbol = decode(code_table);
    if (!symbol)
      return std::unexpected(symbol.error());
    if (*symbol < 16) {
      lengths[filled++] = static_cast<std::uint8_t>(*symbol);
      continue;
    }
    std::uint8_t value = 0;
    std::uint32_t repeat = 0;
    if (*symbol == 16) {
      if (filled == 0)
        return std::unexpected(ZipError::io_text("invalid bit length repeat"));
      value = lengths[filled - 1];
      auto extra = bits(2);
      if (!extra)
        return std::unexpected(extra.error());
      repeat = 3 + *extra;
    } else if (*symbol == 17) {
      auto extra = bits(3);
      if (!extra)
        return std::unexpected(extra.error());
      repeat = 3 + *extra;
    } else {
      auto extra = bits(7);
      if (!extra)
        return std::unexpected(extra.error());
      repeat = 11 + *extra;
    }
    if (filled + static_cast<int>(repeat) > literal_count + distance_count)
      return std::unexpected(ZipError::io_text("invalid bit length repeat"));
    while (repeat-- > 0)
      lengths[filled++] = value;
  }
  if (lengths[256] == 0)
    return std::unexpected(ZipError::io_text("missing end-of-block code"));
  if (!build(lengths_, lengths, literal_count))
    return std::unexpected(ZipError::io_text("invalid literal/lengths set"));
  if (!build(distances_, lengths + literal_count, distance_count))
    return std::unexpected(ZipError::io_text("invalid distances set"));
  return {};
}

std::expected<void, ZipError> Deflate64Decoder::read_header() {
  auto header = bits(3);
  if (!header)
    return std::unexpected(header.error());
  last_block_ = (*header & 1) != 0;
  switch (*header >> 1) {
  case 0: {
    // Stored: skip to a byte boundary, then LEN and its complement.
    bit_buffer_ >>= bit_count_ % 8;
    bit_count_ -= bit_count_ % 8;
    auto len = bits(16), nlen = bits(16);
    if (!len || !nlen)
      return std::unexpected(ZipError::io_text("unexpected end of deflate64 stream"));
    if ((*len ^ 0xFFFF) != *nlen)
      return std::unexpected(ZipError::io_text("invalid stored block lengths"));
    stored_left_ = *len;
    state_ = State::Stored;
    return {};
  }
  case 1: {
    std::uint8_t lengths[288 + 32];
    int i = 0;
    for (; i < 144; ++i)
      lengths[i] = 8;
    for (; i < 256; ++i)
      lengths[i] = 9;
    for (; i < 280; ++i)
      lengths[i] = 7;
    for (; i < 288; ++i)
      lengths[i] = 8;
    for (; i < 288 + 32; ++i)
      lengths[i] = 5;
    build(lengths_, lengths, 288);
    build(distances_, lengths + 288, 32);
    state_ = State::Codes;
    return {};
  }
  case 2: {
    auto tables = read_dynamic_tables();
    if (!tables)
      return tables;
    state_ = State::Codes;
    return {};
  }
  default: return std::unexpected(ZipError::io_text("invalid block type"));
  }
}

void Deflate64Decoder::emit(std::uint8_t byte, std::uint8_t* out, std::size_t& produced) {
  out[produced++] = byte;
  window_[window_pos_] = byte;
  window_pos_ = (window_pos_ + 1) & kWindowMask;
  ++total_out_;
}

std::expected<std::size_t, ZipError> Deflate64Decoder::read(std::uint8_t* out, std::size_t size) {
  std::size_t produced = 0;
  while (produced < size) {
    if (copy_left_ > 0) {
      std::uint8_t byte = window_[(window_pos_ - copy_distance_) & kWindowMask];
      emit(byte, out, produced);
      --copy_left_;
      continue;
    }
    switch (state_) {
    case State::Done: return produced;
    case State::Header:
      if (last_block_) {
        state_ = State::Done;
        continue;
      }
      if (auto header = read_header(); !header)
        return std::unexpected(header.error());
      continue;
    case State::Stored: {
      if (stored_left_ == 0) {
        state_ = State::Header;
        continue;
      }
      auto byte = bits(8);
      if (!byte)
        return std::unexpected(byte.error());
      emit(static_cast<std::uint8_t>(*byte), out, produced);
      --stored_left_;
      continue;
    }
    case State::Codes: {
      auto symbol = decode(lengths_);
      if (!symbol)
        return std::unexpected(symbol.error());
      if (*symbol < 256) {
        emit(static_cast<std::uint8_t>(*symbol), out, produced);
        continue;
      }
      if (*symbol == 256) {
        state_ = State::Header;
        continue;
      }
      int index = *symbol - 257;
      if (index >= 29)
        return std::unexpected(ZipError::io_text("invalid literal/length code"));
      auto extra = bits(kLengthExtra[index]);
      if (!extra)
        return std::unexpected(extra.error());
      std::uint32_t length = kLengthBase[index] + *extra;
      auto distance_code = decode(distances_);
      if (!distance_code)
        return std::unexpected(distance_code.error());
      if (*distance_code >= 32)
        return std::unexpected(ZipError::io_text("invalid distance code"));
      auto distance_extra = bits(kDistanceExtra[*distance_code]);
      if (!distance_extra)
        return std::unexpected(distance_extra.error());
      std::uint32_t distance = kDistanceBase[*distance_code] + *distance_extra;
      if (distance > total_out_ || distance > kWindowSize)
        return std::unexpected(ZipError::io_text("invalid distance too far back"));
      copy_left_ = length;
      copy_distance_ = distance;
      continue;
    }
    }
  }
  return produced;
}

} // namespace base::archive
