#include "zel/core/fetch/write_pipeline.hpp"

#include "zel/core/fetch/tree_writer.hpp"

#include "platform/fs/file.hpp"

namespace zel::core {

WritePipeline::WritePipeline(std::size_t chunk_size, std::size_t chunks)
    : chunk_size_(chunk_size), max_chunks_(chunks) {
  chunks_.reserve(chunks);
}

WritePipeline::~WritePipeline() {
  if (!writer_.joinable())
    return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  writer_.join();
}

void WritePipeline::run() {
  int current = -1;
  std::unique_lock lock(mutex_);
  for (;;) {
    writer_waiting_ = true;
    work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    writer_waiting_ = false;
    if (queue_.empty())
      break; // stopping, nothing left
    Item item = queue_.front();
    queue_.pop_front();
    ++busy_;
    bool failed = error_.has_value();
    std::uint8_t* data =
        item.chunk >= 0 ? chunks_[static_cast<std::size_t>(item.chunk)].get() : nullptr;
    lock.unlock();

    std::optional<base::fs::IoError> error;
    if (item.chunk < 0) {
      if (current >= 0)
        platform::UniqueFd(current).reset();
      current = item.fd;
      if (!item.path.empty() && !failed) {
        auto created = platform::fs::create_new(item.path);
        if (created)
          current = created->release();
        else
          error = base::fs::IoError::from_code(created.error());
      }
    } else if (!failed && current >= 0) {
      if (auto written = write_all(current, std::span(data, item.size)); !written)
        error = written.error();
    }

    lock.lock();
    if (error && !error_)
      error_ = error;
    if (item.chunk >= 0)
      free_.push_back(item.chunk);
    --busy_;
    if (producer_waiting_)
      done_.notify_all();
  }
  if (current >= 0)
    platform::UniqueFd(current).reset();
}

std::expected<void, base::fs::IoError> WritePipeline::start(int fd) {
  std::lock_guard lock(mutex_);
  if (error_) {
    platform::UniqueFd(fd).reset();
    return std::unexpected(*error_);
  }
  queue_.push_back({fd, {}, -1, 0});
  wake_writer();
  return {};
}

std::expected<void, base::fs::IoError> WritePipeline::start_new(std::string path) {
  std::lock_guard lock(mutex_);
  if (error_)
    return std::unexpected(*error_);
  queue_.push_back({-1, std::move(path), -1, 0});
  wake_writer();
  return {};
}

std::expected<std::span<std::uint8_t>, base::fs::IoError> WritePipeline::chunk() {
  std::unique_lock lock(mutex_);
  if (free_.empty() && chunks_.size() < max_chunks_) {
    chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(chunk_size_));
    free_.push_back(static_cast<int>(chunks_.size() - 1));
  }
  producer_waiting_ = true;
  done_.wait(lock, [&] { return !free_.empty() || error_; });
  producer_waiting_ = false;
  if (error_)
    return std::unexpected(*error_);
  filling_ = free_.back();
  free_.pop_back();
  return std::span(chunks_[static_cast<std::size_t>(filling_)].get(), chunk_size_);
}

void WritePipeline::push(std::size_t filled) {
  std::lock_guard lock(mutex_);
  if (filling_ < 0)
    return;
  if (filled == 0) {
    free_.push_back(filling_);
  } else {
    queue_.push_back({-1, {}, filling_, filled});
    wake_writer();
  }
  filling_ = -1;
}

std::expected<void, base::fs::IoError> WritePipeline::finish() {
  std::unique_lock lock(mutex_);
  if (!writer_.joinable())
    return {};                       // nothing was ever queued: no file to write or close
  queue_.push_back({-1, {}, -1, 0}); // closes the last file
  wake_writer();
  producer_waiting_ = true;
  done_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
  producer_waiting_ = false;
  if (error_)
    return std::unexpected(*error_);
  return {};
}

void WritePipeline::settle() {
  (void)finish();
  std::lock_guard lock(mutex_);
  if (filling_ >= 0)
    free_.push_back(filling_);
  filling_ = -1;
  error_.reset();
}

} // namespace zel::core
