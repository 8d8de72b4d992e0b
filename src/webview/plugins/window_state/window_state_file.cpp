#include "webview/plugins/window_state/window_state_file.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace webview {
namespace {

using Json = nlohmann::json;

std::optional<SavedWindowState> read_state(const Json& record) {
  if (!record.is_object())
    return std::nullopt;
  SavedWindowState state;
  auto number = [&](const char* key, double& out) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number())
      return false;
    out = it->get<double>();
    return true;
  };
  auto flag = [&](const char* key, bool& out) {
    const auto it = record.find(key);
    if (it != record.end() && it->is_boolean())
      out = it->get<bool>();
  };
  double x = 0, y = 0;
  if (!number("width", state.width) || !number("height", state.height) || !number("x", x) ||
      !number("y", y)) {
    return std::nullopt;
  }
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (state.width <= 0 || state.height <= 0 || state.width > 1e6 || state.height > 1e6 ||
      !(x >= kMin && x <= kMax) || !(y >= kMin && y <= kMax)) {
    return std::nullopt;
  }
  state.x = static_cast<std::int32_t>(x);
  state.y = static_cast<std::int32_t>(y);
  flag("maximized", state.maximized);
  flag("visible", state.visible);
  flag("decorated", state.decorated);
  flag("fullscreen", state.fullscreen);
  return state;
}

} // namespace

std::optional<SavedWindowStates> parse_window_states(std::string_view json) {
  const auto value = Json::parse(json, nullptr, false);
  if (value.is_discarded() || !value.is_object())
    return std::nullopt;
  SavedWindowStates states;
  for (const auto& [label, record] : value.items()) {
    if (auto state = read_state(record))
      states.emplace(label, *state);
  }
  return states;
}

std::string serialize_window_states(const SavedWindowStates& states) {
  Json out = Json::object();
  for (const auto& [label, s] : states) {
    out[label] = Json{{"width", s.width},
                      {"height", s.height},
                      {"x", s.x},
                      {"y", s.y},
                      {"maximized", s.maximized},
                      {"visible", s.visible},
                      {"decorated", s.decorated},
                      {"fullscreen", s.fullscreen}};
  }
  return out.dump(2, ' ', false, Json::error_handler_t::replace);
}

} // namespace webview
