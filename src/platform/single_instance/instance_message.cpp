#include "platform/single_instance/instance_message.hpp"

namespace platform::single_instance {

std::string encode_instance_message(const InstanceMessage& message) {
  std::string out = message.cwd;
  out.push_back('\0');
  for (const auto& arg : message.argv) {
    out += arg;
    out.push_back('\0');
  }
  return out;
}

std::optional<InstanceMessage> decode_instance_message(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != '\0')
    return std::nullopt;
  InstanceMessage message;
  bool first = true;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const auto end = bytes.find('\0', start);
    std::string field(bytes.substr(start, end - start));
    if (first)
      message.cwd = std::move(field);
    else
      message.argv.push_back(std::move(field));
    first = false;
    start = end + 1;
  }
  return message;
}

} // namespace platform::single_instance
