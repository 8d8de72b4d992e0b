#include "desktop/packages/hook_output.hpp"

#include <fmt/format.h>

#include "base/codec/json.hpp"

namespace desktop::packages {
namespace {

AppError package_error(std::string message) {
  return AppError{ErrorCode::PackageError, std::move(message), std::nullopt};
}

// The first `count` Unicode scalar values of valid UTF-8 text.
std::string_view leading_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      ++at;
  }
  return text.substr(0, at);
}

} // namespace

std::expected<HookEnvVars, AppError> parse_setup_hook_output(std::string_view text,
                                                             std::string_view hook_name) {
  if (text.empty())
    return HookEnvVars{};
  auto output = base::codec::read_json<SetupHookOutput>(text);
  if (!output)
    return std::unexpected(
        package_error(fmt::format("{} produced invalid JSON: {} (got: {})", hook_name,
                                  output.error().message(), leading_chars(text, 200))));
  HookEnvVars vars;
  for (auto& [name, value] : output->env_vars) {
    if (auto* plain = std::get_if<std::string>(&value)) {
      vars[name] = HookEnvVar{std::move(*plain), EnvVarMethod::Set};
      continue;
    }
    auto& explicit_value = std::get<WireEnvExplicit>(value);
    EnvVarMethod method = EnvVarMethod::Set;
    if (explicit_value.method) {
      const std::string& word = *explicit_value.method;
      if (word == "prepend") {
        method = EnvVarMethod::Prepend;
      } else if (word == "append") {
        method = EnvVarMethod::Append;
      } else if (word != "set") {
        return std::unexpected(package_error(
            fmt::format("{} env var '{}' has invalid method '{}' (expected set | prepend | append)",
                        hook_name, name, word)));
      }
    }
    vars[name] = HookEnvVar{std::move(explicit_value.value), method};
  }
  return vars;
}

} // namespace desktop::packages
