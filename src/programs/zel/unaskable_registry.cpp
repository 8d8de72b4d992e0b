#include "programs/zel/unaskable_registry.hpp"

#include "base/text/trim.hpp"
#include "programs/zel/output.hpp"

namespace zel_cli {

std::optional<std::string>
unaskable_registry_failure(const zel::core::InstallError& error,
                           const zel::package::PackageManifest& manifest) {
  const auto* project = error.kind.get_if<zel::core::InstallError::Project>();
  const auto* resolution =
      project ? project->error.get_if<zel::core::ProjectError::RegistryResolution>() : nullptr;
  if (resolution == nullptr || !resolution->registry.unreachable())
    return std::nullopt;
  const std::string_view name = resolution->registry.unreachable_registry();
  const std::string which =
      name.empty() ? std::string("a registry") : fmt::format("registry '{}'", printable(name));
  // The folder's own [[registries]] take the place of the configured ones; else a folder's
  // .zel/config.toml does, leaving the user's list for other folders.
  const std::string leave_out =
      manifest.registries.empty()
          ? "give this folder a .zel/config.toml whose [[registries]] list only those to ask"
          : "leave its [[registries]] entry out of this folder's zel.toml";
  // git's own words end with a line break, and the sentence goes on after them.
  const std::string reason =
      printable(base::text::trim_whitespace(error_text(resolution->registry)));
  // Words that end their own sentence ("… and the repository exists.") take no second stop.
  const bool ended = reason.ends_with('.') || reason.ends_with('!') || reason.ends_with('?');
  return fmt::format("{}: {} could not be asked: {}{} A registry that cannot be asked "
                     "fails the install, as it may hold the package; to install without it, {} "
                     "(see 'zel help')",
                     resolution->message(), which, reason, ended ? "" : ".", leave_out);
}

} // namespace zel_cli
