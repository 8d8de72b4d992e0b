#include "desktop/projects/bf_install_state.hpp"
#include "desktop/packages/package_spec.hpp"

#include <algorithm>
#include <set>

#include "base/codec/codec.hpp"
#include "base/codec/json.hpp"
#include "base/fs/atomic_write.hpp"
#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/environment/env.hpp"
#include "platform/os_error.hpp"

namespace desktop::projects {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::bf_install_state";

// The text before the last "@"; the whole package request without one.
std::string_view spec_name(std::string_view spec) {
  const auto at = spec.rfind('@');
  return at == std::string_view::npos ? spec : spec.substr(0, at);
}

// The text before the last "@" when that "@" is neither first nor last; else the whole package
// request.
std::string_view filter_name(std::string_view spec) {
  const auto at = spec.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == spec.size())
    return spec;
  return spec.substr(0, at);
}

std::vector<std::string> names_of(const std::vector<std::string>& specs) {
  std::vector<std::string> names;
  names.reserve(specs.size());
  for (const auto& spec : specs)
    names.emplace_back(spec_name(spec));
  return names;
}

bool contains(const std::set<std::string, std::less<>>& set, std::string_view name) {
  return set.find(name) != set.end();
}

// The file holds one object. A record may also be read from its positional array form, but
// nothing writes this file that way, so an array here is corrupt like any other shape.
std::expected<BfInstallState, base::codec::ReadError> parse_state(std::string_view text) {
  base::codec::JsonTextSource source(text);
  base::codec::Kind kind{};
  if (source.peek(kind) && kind == base::codec::Kind::Array) {
    source.fail_type(describe(base::codec::Tag<BfInstallState>{}).expecting);
    return std::unexpected(source.take_error());
  }
  return base::codec::read_json<BfInstallState>(text);
}

} // namespace

const base::codec::RecordDesc& describe(base::codec::Tag<BfInstallState>) {
  using S = BfInstallState;
  using base::codec::field;
  static const base::codec::RecordDesc desc =
      base::codec::record<S>("BfInstallState",
                             {
                                 field<&S::installed>("installed").defaulted(),
                                 field<&S::enabled>("enabled").defaulted(),
                             },
                             kTarget);
  return desc;
}

BfInstallState load_bf_install_state(const std::filesystem::path& project_folder) {
  const auto file = project_folder / kBfInstallStateFile;
  auto text = base::fs::read_text_file(file);
  if (!text)
    return {};
  auto state = parse_state(*text);
  if (!state) {
    base::log::warn(kTarget, "Corrupt bf_install state at {} ({}); treating as empty",
                    base::text::path_to_utf8_lossy(file), state.error().message());
    return {};
  }
  return std::move(*state);
}

std::string bf_install_state_text(const BfInstallState& state) {
  return base::codec::write_pretty(state);
}

void save_bf_install_state(const std::filesystem::path& project_folder,
                           const BfInstallState& state) {
  const auto file = project_folder / kBfInstallStateFile;
  // A project folder that has gone stays gone: the state belongs inside it, not in a new one.
  if (auto written =
          base::fs::atomic_write(file, bf_install_state_text(state), {.create_parents = false});
      !written)
    base::log::warn(kTarget, "Failed to persist bf_install state to {}: {}",
                    base::text::path_to_utf8_lossy(file), platform::os_error_text(written.error()));
}

std::vector<std::string> enabled_package_specs(const Project& project) {
  std::set<std::string, std::less<>> disabled;
  for (const auto& entry : project.disabled_package_ids)
    disabled.emplace(filter_name(entry));
  std::vector<std::string> kept;
  for (const auto& spec : project.package_ids)
    if (!contains(disabled, filter_name(spec)))
      kept.push_back(spec);
  return packages::with_default_package(std::move(kept), project.include_default_package);
}

InstallStateDiff diff_install_state(const Project& project, const BfInstallState& saved) {
  const auto all_now = names_of(
      packages::with_default_package(project.package_ids, project.include_default_package));
  const auto enabled_list = names_of(enabled_package_specs(project));
  const std::set<std::string, std::less<>> enabled_now(enabled_list.begin(), enabled_list.end());
  const std::set<std::string, std::less<>> all_set(all_now.begin(), all_now.end());
  const std::set<std::string, std::less<>> installed(saved.installed.begin(),
                                                     saved.installed.end());
  const std::set<std::string, std::less<>> was_enabled(saved.enabled.begin(), saved.enabled.end());

  InstallStateDiff diff;
  for (const auto& name : all_now) {
    const bool on = contains(enabled_now, name);
    if (!contains(installed, name)) {
      (on ? diff.added_enabled : diff.added_disabled).push_back(name);
    } else if (on) {
      if (!contains(was_enabled, name))
        diff.newly_enabled.push_back(name);
    } else if (contains(was_enabled, name)) {
      diff.newly_disabled.push_back(name);
    }
  }
  for (const auto& name : saved.installed) {
    if (contains(all_set, name))
      continue;
    (contains(was_enabled, name) ? diff.removed_enabled : diff.removed_disabled).push_back(name);
  }
  return diff;
}

std::vector<std::string> hook_order(const Project& project, const BfInstallState& saved) {
  auto order = names_of(
      packages::with_default_package(project.package_ids, project.include_default_package));
  std::set<std::string, std::less<>> listed(order.begin(), order.end());
  for (const auto& name : saved.installed)
    if (listed.insert(name).second)
      order.push_back(name);
  return order;
}

BfInstallState next_install_state(const BfInstallState& saved, const InstallStateDiff& diff,
                                  const std::vector<std::string>& install_successes) {
  std::set<std::string, std::less<>> removed(diff.removed_enabled.begin(),
                                             diff.removed_enabled.end());
  removed.insert(diff.removed_disabled.begin(), diff.removed_disabled.end());

  BfInstallState next;
  std::set<std::string, std::less<>> listed;
  for (const auto& name : saved.installed)
    if (!contains(removed, name) && listed.insert(name).second)
      next.installed.push_back(name);
  for (const auto& name : install_successes)
    if (listed.insert(name).second)
      next.installed.push_back(name);

  const std::set<std::string, std::less<>> off(diff.newly_disabled.begin(),
                                               diff.newly_disabled.end());
  std::set<std::string, std::less<>> on(saved.enabled.begin(), saved.enabled.end());
  on.insert(diff.newly_enabled.begin(), diff.newly_enabled.end());
  on.insert(diff.added_enabled.begin(), diff.added_enabled.end());
  for (const auto& name : next.installed)
    if (!contains(off, name) && contains(on, name))
      next.enabled.push_back(name);
  return next;
}

} // namespace desktop::projects
