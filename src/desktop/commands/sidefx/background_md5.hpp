// An MD5 computed on a thread of its own while the caller goes on receiving and writing, so
// that a download costs the slower of the two rather than their sum. Pieces are copied into
// blocks of 1 MiB; at most 16 blocks wait, after which the caller waits for the hasher.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/crypto/sha256.hpp"

namespace desktop::commands {

class BackgroundMd5 {
public:
  BackgroundMd5();
  ~BackgroundMd5();
  BackgroundMd5(const BackgroundMd5&) = delete;
  BackgroundMd5& operator=(const BackgroundMd5&) = delete;

  void update(std::span<const char> piece);
  // 32 lower-case hexadecimal digits of everything given; the object is done afterwards.
  std::string finish();

private:
  void hash_loop();
  void hand_over();

  static constexpr std::size_t kBlock = 1 << 20;
  static constexpr std::size_t kMaxWaiting = 16;

  base::crypto::Md5 md5_;
  std::vector<char> filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<char>> waiting_;
  bool closing_ = false;
  std::thread hasher_;
};

} // namespace desktop::commands
