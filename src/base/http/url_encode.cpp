#include "base/http/url_encode.hpp"

namespace base::http {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void append_escaped(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

} // namespace

std::string percent_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
                      byte == '_';
    if (kept) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      append_escaped(out, byte);
    }
  }
  return out;
}

std::string percent_encode_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const bool only_dots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '~' ||
                      (byte == '.' && !only_dots);
    if (kept) {
      out += c;
    } else {
      append_escaped(out, byte);
    }
  }
  return out;
}

} // namespace base::http
