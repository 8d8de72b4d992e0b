// Overlaps decoding with writing: the extracting thread fills chunks and a writer thread
// writes them, in order, to the files handed over. Memory stays bounded by the chunk pool.
#pragma once

#include "base/fs/io_op.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace zel::core {

class WritePipeline {
public:
  explicit WritePipeline(std::size_t chunk_size = 1 << 20, std::size_t chunks = 8);
  ~WritePipeline();
  WritePipeline(const WritePipeline&) = delete;
  WritePipeline& operator=(const WritePipeline&) = delete;

  // Hands an open descriptor over; the pipeline writes the following chunks to it and closes
  // it. Fails with the writer's first error, if there was one.
  std::expected<void, base::fs::IoError> start(int fd);
  // Like `start`, but the writer thread creates the new file at `path` itself (it must not
  // exist yet), keeping that system call off the extracting thread.
  std::expected<void, base::fs::IoError> start_new(std::string path);
  // A free chunk to fill; blocks while every chunk is in flight.
  std::expected<std::span<std::uint8_t>, base::fs::IoError> chunk();
  // Queues the chunk last given by `chunk()` with its first `filled` bytes.
  void push(std::size_t filled);
  // Waits until everything queued is written and the last file closed.
  std::expected<void, base::fs::IoError> finish();
  // Like `finish`, whatever happened before (an extraction may have stopped halfway), then
  // forgets the error: the pipeline, its thread and its chunks serve the next extraction.
  void settle();

private:
  struct Item {
    int fd;           // start: the descriptor; -1 otherwise
    std::string path; // start_new: the file to create
    int chunk;        // data: the chunk's index; -1 otherwise
    std::size_t size; // data: the bytes to write
  };
  void run();
  // Called with the lock held. The writer thread starts with the first item: an archive
  // refused before anything is written costs no thread.
  void wake_writer() {
    if (!writer_.joinable())
      writer_ = std::thread([this] { run(); });
    else if (writer_waiting_)
      work_.notify_one();
  }

  // Allocated on first need, up to `max_chunks_`; never moved once made.
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
  std::size_t chunk_size_;
  std::size_t max_chunks_;
  std::vector<int> free_;
  int filling_ = -1;
  std::deque<Item> queue_;
  std::size_t busy_ = 0; // items taken by the writer and not yet done
  std::optional<base::fs::IoError> error_;
  bool stop_ = false;
  // Who sleeps on a condition: wake-ups are sent only then, saving a system call per item.
  bool writer_waiting_ = false;
  bool producer_waiting_ = false;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::thread writer_;
};

} // namespace zel::core
