#include "zel/core/store/atomic_file.hpp"

#include "base/fs/atomic_write.hpp"

namespace zel::core {

std::expected<void, base::fs::IoOp> write_file_atomically(const std::filesystem::path& target,
                                                          std::string_view bytes) {
  auto written = base::fs::atomic_write_with_step(target, bytes, {.create_parents = false});
  if (!written) {
    const char* op = written.error().step == base::fs::AtomicWriteStep::Commit ? "commit" : "stage";
    return std::unexpected(
        base::fs::IoOp{op, target, base::fs::IoError::from_code(written.error().code)});
  }
  return {};
}

} // namespace zel::core
