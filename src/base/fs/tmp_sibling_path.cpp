#include "base/fs/tmp_sibling_path.hpp"

namespace base::fs {

std::filesystem::path tmp_sibling_path(const std::filesystem::path& path) {
  std::filesystem::path out = path;
  out += ".tmp";
  return out;
}

} // namespace base::fs
