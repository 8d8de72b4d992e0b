#include "programs/zel/output.hpp"

#include <algorithm>
#include <cstdio>

namespace zel_cli {

void say(std::string_view line) {
  fmt::print(stdout, "{}\n", line);
  std::fflush(stdout);
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte == '\n' || byte == '\r' || byte == '\t') {
      out += ' ';
    } else if (byte < 0x20 || byte == 0x7F || c1) {
      out += '?';
      i += c1 ? 1 : 0;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string cut_long_lines(std::string_view text, std::size_t max_bytes) {
  std::string out;
  out.reserve(std::min(text.size(), 4 * max_bytes));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.size() > max_bytes) {
      std::size_t cut = max_bytes;
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
      out.append(line.substr(0, cut));
      out += "…";
    } else {
      out.append(line);
    }
    if (end == std::string_view::npos)
      break;
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

int fail(std::string_view message) {
  std::fflush(stdout);
  while (!message.empty() && message.back() == '\n')
    message.remove_suffix(1);
  fmt::print(stderr, "error: {}\n", message);
  std::fflush(stderr);
  return kExitFailed;
}

} // namespace zel_cli
