// `zel search` and `zel info`: what the configured registries say of packages, read as the
// program's package picker reads them.
#include "programs/zel/commands.hpp"

#include <cstdio>
#include <optional>

#include "base/text/trim.hpp"
#include "programs/zel/output.hpp"
#include "zel/config/load.hpp"
#include "zel/core/fetch/host_build.hpp"
#include "zel/core/registry/api_registry.hpp"
#include "zel/core/registry/registry_entry.hpp"
#include "zel/core/registry/registry_set.hpp"
#include "zel/package/package_path.hpp"

namespace zel_cli {
namespace {

// Said when no registry could answer: the entry to mend is most often a registry's address.
constexpr std::string_view kWhereRegistriesAre =
    " (the registries are set in ~/.zel/config.toml: see 'zel help')";

// The registries of the user's configuration, with the current folder's laid over it.
std::expected<zel::core::RegistrySet, Failure> configured_registries() {
  auto config = zel::config::load_config();
  if (!config)
    return std::unexpected(
        Failure{fmt::format("Failed to load ZEL config: {}", error_text(config.error()))});
  auto set = zel::core::build_registry_client(config->registries,
                                              config->storage.registry_cache_dir, std::nullopt);
  if (!set)
    return std::unexpected(
        Failure{fmt::format("Invalid registry configuration: {}", error_text(set.error()))});
  if (set->size() == 0)
    return std::unexpected(Failure{
        "No registries configured. Add a [[registries]] entry to ~/.zel/config.toml first (see "
        "'zel help')."});
  return std::move(*set);
}

// "  1.2.0  Houdini >=20.5,<22  linux-x86_64": what tells one build from another.
std::string build_line(const zel::core::RegistryEntry& entry) {
  std::string line = "  " + printable(entry.vers);
  if (entry.houdini_compat)
    line += "  Houdini " + printable(*entry.houdini_compat);
  line += "  " + (entry.platform ? zel::core::build_platform_string(*entry.platform)
                                 : std::string("universal"));
  return line;
}

// What became of asking one registry, in words that tell a registry that answered (its status)
// from one that could not be reached.
std::string registry_failure(const zel::core::PackageRegistry& registry,
                             const zel::core::RegistryError& error) {
  const std::string name = printable(registry.name());
  const auto* network = error.get_if<zel::core::RegistryError::NetworkError>();
  if (network != nullptr && network->status != 0)
    return fmt::format("registry {} answered {}", name, printable(network->text));
  if (network != nullptr || error.unreachable())
    return fmt::format("registry {} could not be reached: {}", name, error_text(error));
  return fmt::format("registry {} failed: {}", name, error_text(error));
}

// A search of one registry. An HTTP registry's 404 is an error here, not "no matches": asked for
// by a person, a search that finds no such address says the address is wrong.
std::expected<zel::core::SearchResults, zel::core::RegistryError>
search_one(const zel::core::PackageRegistry& registry, const std::string& text) {
  if (const auto* api = dynamic_cast<const zel::core::ApiRegistry*>(&registry))
    return api->search_or_not_found(text);
  return registry.search(text);
}

// Each registry asked in turn, as the package picker asks them; one that cannot be reached, or
// answers with an error status, is passed over with a warning, not taken for one without
// matches, and when none answers the search fails.
std::expected<std::vector<zel::core::RegistryEntry>, Failure>
search_registries(const zel::core::RegistrySet& set, const std::string& text) {
  std::vector<zel::core::RegistryEntry> found;
  std::optional<std::string> unanswered;
  bool answered = false;
  for (const auto& registry : set.registries()) {
    auto results = search_one(*registry, text);
    if (!results && (results.error().is<zel::core::RegistryError::NetworkError>() ||
                     results.error().unreachable())) {
      unanswered = registry_failure(*registry, results.error());
      if (set.size() > 1)
        fmt::print(stderr, "warning: {}\n", *unanswered);
      continue;
    }
    if (!results)
      return std::unexpected(Failure{"Registry search failed: " + error_text(results.error())});
    answered = true;
    for (auto& entry : results->packages)
      found.push_back(std::move(entry));
  }
  if (!answered && unanswered)
    return std::unexpected(
        Failure{"Registry search failed: " + *unanswered + std::string(kWhereRegistriesAre)});
  return found;
}

// The versions of the first registry that lists the package, as the package picker takes them.
// A registry that fails to answer (unreachable, an error status, or an answer that does not
// read) is passed over with a warning naming it, so that a later one that knows the package
// still answers; when none lists it, the failure names each registry that did not answer.
std::expected<std::vector<zel::core::RegistryEntry>, Failure>
registry_versions(const zel::core::RegistrySet& set, const std::string& name) {
  std::vector<std::string> failed;
  for (const auto& registry : set.registries()) {
    auto entries = registry->get_versions(name);
    if (entries && !entries->empty())
      return std::move(*entries);
    if (entries || entries.error().is<zel::core::RegistryError::PackageNotFound>())
      continue;
    failed.push_back(registry_failure(*registry, entries.error()));
    if (set.size() > 1)
      fmt::print(stderr, "warning: {}\n", failed.back());
  }
  if (failed.empty())
    return std::unexpected(Failure{
        "Failed to query registry: " +
        error_text(zel::core::RegistryError(zel::core::RegistryError::PackageNotFound{name}))});
  std::string text = "Failed to query registry: ";
  for (std::size_t i = 0; i < failed.size(); ++i)
    text += (i == 0 ? "" : "; ") + failed[i];
  return std::unexpected(Failure{text + std::string(kWhereRegistriesAre)});
}

} // namespace

int run_search(const std::string& text) {
  if (base::text::trim_whitespace(text).empty())
    return fail("Query must not be empty");
  auto set = configured_registries();
  if (!set)
    return fail(set.error().message());
  auto found = search_registries(*set, text);
  if (!found)
    return fail(found.error().message());
  if (found->empty()) {
    say(fmt::format("No packages match '{}'", text));
    return kExitOk;
  }
  for (const auto& entry : *found) {
    std::string line = printable(entry.name) + " " + printable(entry.vers);
    if (entry.houdini_compat)
      line += "  Houdini " + printable(*entry.houdini_compat);
    if (entry.yanked)
      line += "  (yanked)";
    if (entry.description)
      line += "  " + printable(*entry.description);
    say(line);
  }
  return kExitOk;
}

int run_info(const std::string& name) {
  if (auto path = zel::package::parse_package_path(name); !path)
    return fail("Invalid package name: " + path.error().message());
  auto set = configured_registries();
  if (!set)
    return fail(set.error().message());
  auto entries = registry_versions(*set, name);
  if (!entries)
    return fail(entries.error().message());
  // Withdrawn versions are left out, as the package picker leaves them out.
  std::vector<const zel::core::RegistryEntry*> listed;
  for (const auto& entry : *entries)
    if (!entry.yanked)
      listed.push_back(&entry);
  if (listed.empty())
    return fail(fmt::format("No versions of {} are available", name));
  say(name);
  // The last listing's words stand for the package.
  if (listed.back()->description)
    say("description: " + printable(*listed.back()->description));
  if (listed.back()->author)
    say("author: " + printable(*listed.back()->author));
  say("versions:");
  for (const auto* entry : listed)
    say(build_line(*entry));
  return kExitOk;
}

} // namespace zel_cli
