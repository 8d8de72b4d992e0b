#include "base/text/charset.hpp"

#include "base/text/utf8.hpp"

#include <array>
#include <cstdint>

namespace base::text {
namespace {

enum class Encoding { Utf8, Utf16Le, Utf16Be, Windows1252 };

constexpr std::string_view kUtf16LeLabels[] = {
    "csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"};
constexpr std::string_view kUtf16BeLabels[] = {"unicodefffe", "utf-16be"};
constexpr std::string_view kWindows1252Labels[] = {
    "ansi_x3.4-1968", "ascii",           "cp1252",     "cp819",     "csisolatin1",
    "ibm819",         "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",
    "iso_8859-1",     "iso_8859-1:1987", "l1",         "latin1",    "us-ascii",
    "windows-1252",   "x-cp1252"};

// windows-1252 differs from Latin-1 in 0x80 to 0x9F only.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string normalise_label(std::string_view label) {
  while (!label.empty() && is_blank(label.front()))
    label.remove_prefix(1);
  while (!label.empty() && is_blank(label.back()))
    label.remove_suffix(1);
  std::string out(label);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

template <std::size_t N> bool listed(const std::string_view (&labels)[N], std::string_view label) {
  for (const auto candidate : labels)
    if (candidate == label)
      return true;
  return false;
}

Encoding encoding_for(std::string_view label) {
  const std::string name = normalise_label(label);
  if (listed(kUtf16LeLabels, name))
    return Encoding::Utf16Le;
  if (listed(kUtf16BeLabels, name))
    return Encoding::Utf16Be;
  if (listed(kWindows1252Labels, name))
    return Encoding::Windows1252;
  return Encoding::Utf8; // the UTF-8 names, and every name we do not know
}

void append_code_point(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

std::string decode_utf16(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit_at = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<std::uint16_t>(little_endian ? (b << 8) | a : (a << 8) | b);
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    const std::uint16_t unit = unit_at(i);
    i += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        const std::uint16_t next = unit_at(i);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          i += 2;
          append_code_point(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
          continue;
        }
      }
      append_code_point(out, kReplacement);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_code_point(out, kReplacement);
    } else {
      append_code_point(out, unit);
    }
  }
  if (i < bytes.size()) // an odd byte at the end
    append_code_point(out, kReplacement);
  return out;
}

std::string decode_windows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0x9F) {
      append_code_point(out, kWindows1252High[byte - 0x80]);
    } else {
      append_code_point(out, byte);
    }
  }
  return out;
}

} // namespace

std::string decode_to_utf8(std::string_view bytes, std::string_view label) {
  if (bytes.starts_with("\xEF\xBB\xBF"))
    return to_utf8_lossy(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE"))
    return decode_utf16(bytes.substr(2), true);
  if (bytes.starts_with("\xFE\xFF"))
    return decode_utf16(bytes.substr(2), false);
  switch (encoding_for(label)) {
  case Encoding::Utf16Le: return decode_utf16(bytes, true);
  case Encoding::Utf16Be: return decode_utf16(bytes, false);
  case Encoding::Windows1252: return decode_windows1252(bytes);
  case Encoding::Utf8: break;
  }
  if (is_valid_utf8(bytes))
    return std::string(bytes);
  return to_utf8_lossy(bytes);
}

} // namespace base::text
