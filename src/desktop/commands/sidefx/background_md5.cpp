#include "desktop/commands/sidefx/background_md5.hpp"

#include "platform/thread_name.hpp"

namespace desktop::commands {

BackgroundMd5::BackgroundMd5() : hasher_([this] { hash_loop(); }) {
  filling_.reserve(kBlock);
}

BackgroundMd5::~BackgroundMd5() {
  if (hasher_.joinable())
    (void)finish();
}

void BackgroundMd5::update(std::span<const char> piece) {
  while (!piece.empty()) {
    const std::size_t take = std::min(piece.size(), kBlock - filling_.size());
    filling_.insert(filling_.end(), piece.begin(),
                    piece.begin() + static_cast<std::ptrdiff_t>(take));
    piece = piece.subspan(take);
    if (filling_.size() == kBlock)
      hand_over();
  }
}

void BackgroundMd5::hand_over() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
  waiting_.push_back(std::move(filling_));
  filling_ = {};
  filling_.reserve(kBlock);
  changed_.notify_all();
}

void BackgroundMd5::hash_loop() {
  platform::set_current_thread_name("bf-md5");
  while (true) {
    std::vector<char> block;
    {
      std::unique_lock lock(mutex_);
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
  if (!filling_.empty())
    hand_over();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  hasher_.join();
  return base::crypto::to_hex(md5_.finish());
}

} // namespace desktop::commands
