// What a second start of the program hands to the running one: its working folder and its
// arguments, as NUL-terminated fields (the folder first), so any bytes survive the trip.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::single_instance {

struct InstanceMessage {
  std::vector<std::string> argv;
  std::string cwd;
};

std::string encode_instance_message(const InstanceMessage& message);
// None when the text is not a whole message (no field, or a field without its NUL).
std::optional<InstanceMessage> decode_instance_message(std::string_view bytes);

} // namespace platform::single_instance
