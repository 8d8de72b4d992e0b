#include "desktop/session/process_check.hpp"

#include <vector>

#include "base/text/lowercase.hpp"
#include "base/text/utf8.hpp"

namespace desktop::session {

ProcessMatch classify_session_process(const Session& session, const ProcessTable& table) {
  if (!session.pid)
    return ProcessMatch::Absent;
  auto it = table.find(*session.pid);
  if (it == table.end())
    return ProcessMatch::Absent;
  const platform::ProcessEntry& process = it->second;
  if (session.exe_path) {
    const bool same =
        process.exe_path && base::text::to_utf8_lossy(*process.exe_path) == *session.exe_path;
    return same ? ProcessMatch::Ours : ProcessMatch::Recycled;
  }
  const std::string described =
      base::text::to_utf8_lossy(process.exe_path.value_or("") + " " + process.name);
  const bool houdini = base::text::to_lowercase(described).find("houdini") != std::string::npos;
  return houdini ? ProcessMatch::Ours : ProcessMatch::Recycled;
}

ProcessTable process_table_for(std::span<const Session> sessions) {
  std::vector<std::uint32_t> pids;
  for (const auto& session : sessions)
    if (session.pid)
      pids.push_back(*session.pid);
  return platform::process_table_for_pids(pids);
}

ProcessMatch check_session_process(const Session& session) {
  return classify_session_process(session, process_table_for(std::span(&session, 1)));
}

} // namespace desktop::session
