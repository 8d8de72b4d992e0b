#include "base/codec/escape.hpp"

#include "base/text/utf8.hpp"

namespace base::codec {

namespace {

// 0: written as is; otherwise the character after the backslash ('u' for \u00XX).
constexpr auto kEscape = [] {
  struct Table {
    char v[256] = {};
  } t;
  for (int c = 0; c < 0x20; ++c)
    t.v[c] = 'u';
  t.v['\b'] = 'b';
  t.v['\t'] = 't';
  t.v['\n'] = 'n';
  t.v['\f'] = 'f';
  t.v['\r'] = 'r';
  t.v['"'] = '"';
  t.v['\\'] = '\\';
  return t;
}();

} // namespace

void append_quoted(std::string& out, std::string_view text) {
  // Text that is not UTF-8 (a Linux path, say) is written with U+FFFD in place of the bad
  // bytes rather than failing the whole document.
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (!base::text::is_valid_utf8(text)) {
        const std::string lossy = base::text::to_utf8_lossy(text);
        append_quoted(out, lossy);
        return;
      }
      break;
    }
  }
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char e = kEscape.v[static_cast<unsigned char>(data[i])];
    if (e == 0)
      continue;
    out.append(data + start, i - start);
    out += '\\';
    out += e;
    if (e == 'u') {
      static constexpr char kHex[] = "0123456789abcdef";
      auto c = static_cast<unsigned char>(data[i]);
      out += "00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
    start = i + 1;
  }
  out.append(data + start, n - start);
  out += '"';
}

} // namespace base::codec
