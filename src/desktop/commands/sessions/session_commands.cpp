#include "desktop/commands/sessions/session_commands.hpp"

#include "desktop/context/managed_state.hpp"
#include "desktop/context/unit_result.hpp"
#include "desktop/session/bridge_client.hpp"
#include "desktop/session/recovery.hpp"
#include "desktop/session/registry.hpp"
#include "desktop/session/session_context.hpp"
#include "platform/desktop/window_focus.hpp"

namespace desktop::commands {
namespace {

using session::SessionRegistry;

std::expected<SessionRegistry, AppError> registry_of(const context::CommandContext& context) {
  auto registry = context::managed_state<SessionRegistry>(context);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  return **registry;
}

} // namespace

std::expected<std::vector<SessionView>, AppError>
sessions_list(const context::CommandContext& context) {
  auto registry = registry_of(context);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  return session::list_session_views(*registry);
}

std::expected<Unit, AppError> sessions_kill(const context::CommandContext& context,
                                            std::string session_id) {
  auto registry = registry_of(context);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  session::SessionContext sessions =
      context.app != nullptr ? session::session_context(*context.app) : session::SessionContext{};
  sessions.registry = std::move(*registry);
  return context::to_unit(session::kill_session(sessions, session_id));
}

std::expected<Unit, AppError> sessions_focus(const context::CommandContext& context,
                                             std::string session_id) {
  return sessions_focus(context, std::move(session_id), platform::desktop::focus_process_window);
}

std::expected<Unit, AppError> sessions_focus(const context::CommandContext& context,
                                             std::string session_id,
                                             const session::FocusProcessWindow& focus) {
  auto registry = registry_of(context);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  return context::to_unit(session::focus_session(*registry, session_id, focus));
}

std::expected<Unit, AppError> sessions_set_name(const context::CommandContext& context,
                                                std::string session_id,
                                                std::optional<std::string> name) {
  auto registry = registry_of(context);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  if (auto renamed = session::rename_session(*registry, session_id, name); !renamed)
    return std::unexpected(std::move(renamed.error()));
  if (context.app != nullptr)
    (void)emit_session_changed(*context.app);
  return Unit{};
}

std::expected<std::vector<RecoveryCandidate>, AppError>
sessions_list_autosaves(const context::CommandContext&) {
  return session::scan_recovery_candidates();
}

std::expected<std::string, AppError> sessions_recover(const context::CommandContext&,
                                                      std::string path) {
  return session::recover_copy(path);
}

std::expected<nlohmann::json, AppError> sessions_bridge_call(const context::CommandContext& context,
                                                             std::string session_id,
                                                             std::string method,
                                                             std::optional<nlohmann::json> params) {
  auto registry = registry_of(context);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  return session::bridge_call(*registry, session_id, method, std::move(params));
}

std::expected<BridgeExec, AppError> sessions_exec_python(const context::CommandContext& context,
                                                         std::string session_id, std::string code) {
  auto registry = registry_of(context);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  return session::bridge_exec_python(*registry, session_id, code);
}

std::expected<LaunchResult, AppError> restart_session(const context::CommandContext& context,
                                                      const std::string& session_id,
                                                      std::optional<bool> use_dev_overrides,
                                                      const RelaunchProject& relaunch) {
  auto registry = registry_of(context);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  auto restart = session::end_session_for_restart(*registry, session_id, use_dev_overrides);
  if (!restart)
    return std::unexpected(std::move(restart.error()));
  return relaunch(context, restart->project_id, restart->use_dev_overrides, restart->hip_file);
}

} // namespace desktop::commands
