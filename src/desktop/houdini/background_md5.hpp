// An MD5 computed on a thread of its own from blocks the caller is done with (a download's
// blocks, once they are in its file), so that a download costs the slower of receiving and
// hashing rather than their sum, and no byte is copied for the digest. At most 16 blocks wait,
// after which the caller waits for the hasher. Hashed blocks come back to be filled again, so
// a download allocates only the few blocks in flight.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/crypto/sha256.hpp"

namespace desktop::houdini {

class BackgroundMd5 {
public:
  using Block = std::vector<char>;

  BackgroundMd5();
  ~BackgroundMd5();
  BackgroundMd5(const BackgroundMd5&) = delete;
  BackgroundMd5& operator=(const BackgroundMd5&) = delete;

  // The block's bytes follow everything given before.
  void add(Block block);
  // An empty block with room for `capacity` bytes, a hashed one when there is one.
  Block spare(std::size_t capacity);
  // 32 lower-case hexadecimal digits of everything given; the object is done afterwards.
  std::string finish();

private:
  void hash_loop();

  static constexpr std::size_t kMaxWaiting = 16;

  base::crypto::Md5 md5_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> waiting_;
  std::vector<Block> spares_;
  bool closing_ = false;
  std::thread hasher_;
};

} // namespace desktop::houdini
