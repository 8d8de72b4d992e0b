#include "desktop/houdini/uninstall_script.hpp"

#include <cstdint>
#include <vector>

#include "base/crypto/base64.hpp"
#include "base/text/utf8.hpp"

namespace desktop::houdini {
namespace {

void append_unit(std::vector<std::uint8_t>& out, std::uint16_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

std::vector<std::uint8_t> utf16le(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 2);
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = 0xFFFD;
    std::size_t length = 1;
    if (const auto decoded = base::text::decode_utf8_at(text, pos)) {
      code = decoded->value;
      length = decoded->length;
    }
    if (code >= 0x10000) {
      const char32_t v = code - 0x10000;
      append_unit(out, static_cast<std::uint16_t>(0xD800 + (v >> 10)));
      append_unit(out, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      append_unit(out, static_cast<std::uint16_t>(code));
    }
    pos += length;
  }
  return out;
}

} // namespace

std::string powershell_literal(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'')
      out += '\'';
    out += c;
  }
  return out + "'";
}

std::string elevated_delete_command(std::string_view install_path,
                                    std::optional<std::string_view> launcher_cli) {
  const std::string path = powershell_literal(install_path);
  const std::string remove = "Remove-Item -LiteralPath " + path + " -Recurse -Force";
  if (!launcher_cli)
    return remove;
  return "& " + powershell_literal(*launcher_cli) + " uninstall " + path +
         " 2>$null; if (Test-Path -LiteralPath " + path + ") { " + remove + " }";
}

std::string encode_powershell_command(std::string_view script) {
  return base::crypto::base64_encode(utf16le(script));
}

std::string elevated_delete_script(std::span<const std::string> folder_commands) {
  std::string joined;
  for (const auto& command : folder_commands) {
    if (!joined.empty())
      joined += "; ";
    joined += command;
  }
  return "Start-Process powershell -Verb RunAs -Wait -WindowStyle Hidden -ArgumentList "
         "'-NoProfile -EncodedCommand " +
         encode_powershell_command(joined) + "'";
}

} // namespace desktop::houdini
