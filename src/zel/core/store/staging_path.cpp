#include "zel/core/store/staging_path.hpp"

#include "platform/process/process_id.hpp"

#include <atomic>
#include <cstdint>
#include <fmt/format.h>

namespace zel::core {
namespace {

std::filesystem::path staging_named(const std::filesystem::path& parent, std::string_view prefix) {
  static std::atomic<std::uint64_t> counter{0};
  return parent /
         fmt::format("{}{}-{}", prefix, platform::current_process_id(), counter.fetch_add(1));
}

} // namespace

std::filesystem::path dev_staging_path(const std::filesystem::path& parent) {
  return staging_named(parent, ".stage-");
}

std::filesystem::path store_staging_path(const std::filesystem::path& parent) {
  return staging_named(parent, kStagingPrefix);
}

} // namespace zel::core
