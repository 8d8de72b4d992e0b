#include "zel/core/registry/index_search.hpp"

#include "base/text/lowercase.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "platform/os_error.hpp"
#include "zel/core/registry/index_file.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

bool matches(const RegistryEntry& entry, std::string_view lower_query) {
  if (lower_query.empty())
    return true;
  if (base::text::to_lowercase(entry.name).find(lower_query) != std::string::npos)
    return true;
  return entry.description &&
         base::text::to_lowercase(*entry.description).find(lower_query) != std::string::npos;
}

bool is_index_file_name(std::string_view name) {
  return name.size() > 5 && name.ends_with(".json") && name != "config.json";
}

class IndexWalk {
public:
  explicit IndexWalk(std::string_view lower_query) : query_(lower_query) {}

  std::expected<void, RegistryError> visit(const std::filesystem::path& dir) {
    auto entries = platform::fs::list_dir(dir);
    if (!entries)
      return std::unexpected(walk_error(entries.error()));
    for (const platform::fs::DirEntry& entry : *entries) {
      const std::filesystem::path path = dir / entry.name;
      if (entry.kind == platform::fs::DirEntry::Kind::Directory) {
        if (auto done = visit(path); !done)
          return done;
      } else if (entry.kind == platform::fs::DirEntry::Kind::Other &&
                 is_index_file_name(entry.name)) {
        // A link is never read: it could point anywhere outside the clone.
        if (auto done = take(path); !done)
          return done;
      }
    }
    return {};
  }

  SearchResults finish() && {
    const auto total = static_cast<std::uint64_t>(found_.size());
    return SearchResults{std::move(found_), total};
  }

private:
  static RegistryError walk_error(const platform::fs::ListError& error) {
    return RegistryError(RegistryError::GitError{fmt::format(
        "Failed to walk registry cache: {}: {}", base::text::path_to_utf8_lossy(error.path),
        platform::os_error_text(error.code))});
  }

  std::expected<void, RegistryError> take(const std::filesystem::path& file) {
    auto entries = read_index_file(file);
    if (!entries)
      return std::unexpected(std::move(entries.error()));
    RegistryEntry* best = nullptr;
    for (RegistryEntry& entry : *entries)
      if (matches(entry, query_) && (best == nullptr || entry.vers > best->vers))
        best = &entry;
    if (best != nullptr)
      found_.push_back(std::move(*best));
    return {};
  }

  std::string_view query_;
  std::vector<RegistryEntry> found_;
};

} // namespace

std::expected<SearchResults, RegistryError> search_index(const std::filesystem::path& root,
                                                         std::string_view query) {
  std::error_code error;
  if (!std::filesystem::exists(root, error))
    return SearchResults{};
  const std::string lower_query = base::text::to_lowercase(query);
  IndexWalk walk(lower_query);
  if (auto done = walk.visit(root); !done)
    return std::unexpected(std::move(done.error()));
  return std::move(walk).finish();
}

} // namespace zel::core
