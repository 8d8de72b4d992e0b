#include "desktop/bindings/command_table.hpp"

#include <unordered_map>

#include <fmt/format.h>

#include "desktop/bindings/command_decl.hpp"

namespace desktop::bindings {

std::string camel_case_key(std::string_view snake) {
  std::string key;
  key.reserve(snake.size());
  bool upper = false;
  for (char c : snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    key += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return key;
}

const CommandDef* find_command(std::string_view name) {
  static const auto index = [] {
    std::unordered_map<std::string_view, const CommandDef*> by_name;
    for (const CommandDef& def : command_table())
      by_name.emplace(def.name, &def);
    return by_name;
  }();
  const auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

namespace detail {

void reject_argument(const CommandCall& call, std::string_view command, std::string_view key,
                     std::string_view reason) {
  call.reply.reject_text(
      fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
}

} // namespace detail

} // namespace desktop::bindings
