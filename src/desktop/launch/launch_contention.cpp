#include "desktop/launch/launch_contention.hpp"

#include <algorithm>

namespace desktop::launch {

std::string_view package_short_name(std::string_view package_name) {
  const auto slash = package_name.rfind('/');
  return slash == std::string_view::npos ? package_name : package_name.substr(slash + 1);
}

std::optional<ConflictingSession> next_conflicting_session(const SessionDevPackages& record,
                                                           std::string_view target,
                                                           std::set<std::string>& reported) {
  if (record.ended)
    return std::nullopt;
  const bool holds =
      std::any_of(record.package_names.begin(), record.package_names.end(),
                  [&](const std::string& name) { return package_short_name(name) == target; });
  if (!holds || !reported.insert(record.session_id).second)
    return std::nullopt;
  return ConflictingSession{record.session_id, record.display_name, record.pid};
}

std::vector<ConflictingSession> conflicting_sessions(std::span<const SessionDevPackages> records,
                                                     std::string_view in_use_package) {
  const std::string_view target = package_short_name(in_use_package);
  std::set<std::string> reported;
  std::vector<ConflictingSession> conflicts;
  for (const auto& record : records) {
    if (auto conflict = next_conflicting_session(record, target, reported)) {
      conflicts.push_back(std::move(*conflict));
    }
  }
  return conflicts;
}

} // namespace desktop::launch
