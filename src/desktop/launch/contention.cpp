#include "desktop/launch/contention.hpp"

#include <algorithm>
#include <fmt/core.h>

#include "base/text/trim.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/project_target.hpp"
#include "desktop/launch/launch_contention.hpp"

namespace desktop::launch {
namespace {

constexpr std::string_view kInUse = " is in use by another process";
constexpr std::string_view kPackage = "Package ";

std::string session_label(db::Connection& db, const Session& session) {
  if (session.custom_name)
    return *session.custom_name;
  if (auto target = db::project_target(db, *session.project_id)) {
    if (const Project* personal = target->personal())
      return personal->name;
    return target->team()->name;
  }
  return session.session_id;
}

} // namespace

AppError explain_package_contention(const session::SessionRegistry& registry, AppError error) {
  const std::string_view message = error.message;
  const auto in_use = message.find(kInUse);
  if (in_use == std::string_view::npos)
    return error;
  const auto package = message.substr(0, in_use).rfind(kPackage);
  if (package == std::string_view::npos)
    return error;
  const std::string_view spec = base::text::trim_whitespace(
      message.substr(package + kPackage.size(), in_use - package - kPackage.size()));
  const auto at = spec.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == spec.size())
    return error;
  const std::string name(spec.substr(0, at));
  const std::string version(spec.substr(at + 1));

  const auto sessions = registry.snapshot_sessions();
  auto db = db::open_db();
  if (!db)
    return error;
  std::vector<SessionDevPackages> records;
  for (const auto& session : sessions) {
    if (!session.project_id)
      continue;
    auto links = db::query_dev_packages_for_target(*db, *session.project_id);
    if (!links || links->empty())
      continue;
    SessionDevPackages record;
    record.session_id = session.session_id;
    record.display_name = session_label(*db, session);
    for (const auto& link : *links)
      record.package_names.push_back(link.name);
    record.pid = session.pid;
    record.ended = session.state == SessionState::Exited || session.state == SessionState::Crashed;
    records.push_back(std::move(record));
  }
  auto conflicts = conflicting_sessions(records, name);
  if (conflicts.empty())
    return error;
  std::ranges::sort(conflicts, [](const auto& a, const auto& b) {
    if (a.pid != b.pid)
      return !a.pid || (b.pid && *a.pid < *b.pid);
    return a.session_id < b.session_id;
  });
  std::string listed;
  for (const auto& conflict : conflicts) {
    if (!listed.empty())
      listed += ", ";
    listed += conflict.pid ? fmt::format("{} (pid {})", conflict.display_name, *conflict.pid)
                           : conflict.display_name;
  }
  return AppError{ErrorCode::PackageError,
                  fmt::format("{}@{} is in use by a running Houdini session: {}. Stop that session "
                              "from the Sessions tab (or quit that Houdini) and relaunch — "
                              "otherwise it keeps the previous build's files locked.",
                              name, version, listed)};
}

} // namespace desktop::launch
