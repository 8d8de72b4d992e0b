// The reading and deflating of packed files on a few helper threads (one a core the process may
// use), a bounded amount of work ahead of the archive writer, handed back in walk order so that
// the archive's bytes are those of packing one file after the other.
#pragma once

#include "base/archive/zip_error.hpp"
#include "base/archive/zip_writer.hpp"
#include "zel/core/error/pack_error.hpp"
#include "zel/core/pack/stage_filter.hpp"

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace zel::core {

// The pack error of a zip writer's refusal (`Zip`) or failed write (`Io` with `op`, naming the
// archive).
PackError zip_entry_error(const base::archive::ZipError& error, std::string_view op,
                          const std::filesystem::path& archive);

class DeflatePipeline {
public:
  // Starts reading `files` at once; `archive` names the archive in errors. The files must
  // outlive the pipeline.
  DeflatePipeline(std::vector<const PackedFile*> files, std::filesystem::path archive);
  // Stops the helpers after the files they are on; entries not taken are dropped.
  ~DeflatePipeline();
  DeflatePipeline(const DeflatePipeline&) = delete;
  DeflatePipeline& operator=(const DeflatePipeline&) = delete;

  // The next file's entry, in order, once it is ready: or the failure to open ("open source
  // file"), read ("read source file") or deflate it. Call at most once per file.
  std::expected<base::archive::DeflatedEntry, PackError> next();

private:
  using Result = std::expected<base::archive::DeflatedEntry, PackError>;
  // A deflate stream and a read buffer, kept from file to file.
  struct FileReader;
  void work();
  Result read_and_deflate(FileReader& reader, const PackedFile& file) const;

  const std::vector<const PackedFile*> files_;
  const std::filesystem::path archive_;
  std::size_t entries_ahead_ = 0; // entries done or being done beyond the writer's
  std::mutex mutex_;
  std::condition_variable claimable_; // a helper may take another file
  std::condition_variable ready_;     // an entry is done
  std::vector<std::optional<Result>> results_;
  std::size_t next_claim_ = 0;    // the next file a helper takes
  std::size_t next_take_ = 0;     // the next entry the writer takes
  std::uint64_t bytes_ahead_ = 0; // deflated bytes done and not yet taken
  bool stopping_ = false;
  // Where the process may use one core only, the writer reads and deflates each file itself
  // instead of handing every file to a helper and back.
  std::unique_ptr<FileReader> own_reader_;
  std::vector<std::jthread> helpers_;
};

} // namespace zel::core
