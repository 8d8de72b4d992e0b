// The package registries as one run (a launch, a hython run) asks them. Its steps (the
// required-variable check, the project's manifest, the variables a package declares) resolve
// the same packages, and each ask of a registry that never answers waits the client's whole
// time-out: so the set is opened once, each answer is kept for the run, and a registry that
// could not be asked is not asked again for any package of the run.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "zel/core/registry/registry_set.hpp"

namespace desktop::packages {

class RunRegistries {
public:
  RunRegistries() = default;
  // A set built elsewhere, its registries kept as the run's.
  explicit RunRegistries(::zel::core::RegistrySet set);
  RunRegistries(const RunRegistries&) = delete;
  RunRegistries& operator=(const RunRegistries&) = delete;

  // The configured registries, opened on first use; a failure to open is kept too and its
  // message returned each time. The set lives as long as this object.
  std::expected<const ::zel::core::RegistrySet*, std::string> set();

private:
  std::mutex mutex_;
  std::optional<std::expected<::zel::core::RegistrySet, std::string>> opened_;
};

} // namespace desktop::packages
