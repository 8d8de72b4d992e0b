#include "desktop/houdini/background_md5.hpp"

#include "platform/thread_name.hpp"

namespace desktop::houdini {

BackgroundMd5::BackgroundMd5() : hasher_([this] { hash_loop(); }) {}

BackgroundMd5::~BackgroundMd5() {
  if (hasher_.joinable())
    (void)finish();
}

void BackgroundMd5::add(Block block) {
  if (block.empty())
    return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
  waiting_.push_back(std::move(block));
  changed_.notify_all();
}

BackgroundMd5::Block BackgroundMd5::spare(std::size_t capacity) {
  {
    std::lock_guard lock(mutex_);
    if (!spares_.empty()) {
      Block block = std::move(spares_.back());
      spares_.pop_back();
      if (block.capacity() >= capacity)
        return block;
    }
  }
  Block block;
  block.reserve(capacity);
  return block;
}

void BackgroundMd5::hash_loop() {
  platform::set_current_thread_name("bf-md5");
  Block block;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (!block.empty()) {
        block.clear();
        spares_.push_back(std::move(block));
      }
      changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
      if (waiting_.empty())
        return;
      block = std::move(waiting_.front());
      waiting_.pop_front();
      changed_.notify_all();
    }
    md5_.update(block.data(), block.size());
  }
}

std::string BackgroundMd5::finish() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  hasher_.join();
  return base::crypto::to_hex(md5_.finish());
}

} // namespace desktop::houdini
