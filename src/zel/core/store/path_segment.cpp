#include "zel/core/store/path_segment.hpp"

namespace zel::core {

bool is_safe_path_segment(std::string_view text) {
  return !text.empty() &&
         text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         text.find("..") == std::string_view::npos;
}

} // namespace zel::core
