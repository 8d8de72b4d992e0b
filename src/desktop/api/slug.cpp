#include "desktop/api/slug.hpp"

namespace desktop::api {

std::string slugify(std::string_view text) {
  // Working byte by byte gives the same result as character by character: every byte of a
  // non-ASCII character is not alphanumeric, and a run of "-" collapses to one anyway.
  std::string out;
  out.reserve(text.size());
  bool pending_hyphen = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool upper = byte >= 'A' && byte <= 'Z';
    if (!upper && !(byte >= 'a' && byte <= 'z') && !(byte >= '0' && byte <= '9')) {
      pending_hyphen = !out.empty();
      continue;
    }
    if (pending_hyphen)
      out += '-';
    pending_hyphen = false;
    out += static_cast<char>(upper ? byte - 'A' + 'a' : byte);
  }
  return out;
}

std::string slug_or_default(std::string_view text, std::string_view fallback) {
  std::string slug = slugify(text);
  return slug.empty() ? std::string(fallback) : slug;
}

} // namespace desktop::api
