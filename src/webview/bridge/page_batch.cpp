#include "webview/bridge/page_batch.hpp"

#include "base/text/utf8.hpp"

#include <string_view>

namespace webview {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// UTF-16 code units of valid UTF-8: one per character, two for those past U+FFFF (four-byte
// sequences).
std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80)
      units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

void append_framed(std::string& out, std::string_view text) {
  out += std::to_string(utf16_length(text));
  out += ':';
  out += text;
}

} // namespace

const char* const kPageBatchReceiver = R"JS(
const bridge = window.__BF_BRIDGE__;
if (bridge) {
  for (let at = 0; at < m.length;) {
    const colon = m.indexOf(":", at);
    if (colon < 0) break;
    const end = colon + 1 + Number(m.slice(at, colon));
    const message = m.slice(colon + 1, end);
    at = end;
    try { bridge.receive(message); } catch (e) { console.error(e); }
  }
})JS";

std::string frame_page_batch(std::span<const std::string> messages) {
  std::size_t size = 0;
  for (const auto& message : messages)
    size += message.size() + 8;
  std::string out;
  out.reserve(size);
  for (const auto& message : messages) {
    if (base::text::is_valid_utf8(message) && message.find('\0') == std::string::npos) {
      append_framed(out, message);
      continue;
    }
    std::string text = base::text::to_utf8_lossy(message);
    for (auto nul = text.find('\0'); nul != std::string::npos; nul = text.find('\0', nul))
      text.replace(nul, 1, kReplacement);
    append_framed(out, text);
  }
  return out;
}

} // namespace webview
