// The interface of one package registry (`PackageRegistry`), which every kind of registry
// source implements, and the answer to a search. Operations block their thread: callers run
// them on a worker of the runtime. A registry is never changed after it is built and may be
// asked by several threads at once.
#pragma once

#include "zel/core/error/registry_error.hpp"
#include "zel/core/registry/registry_entry.hpp"

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

namespace base::codec {
struct RecordDesc;
template <class T> struct Tag;
} // namespace base::codec

namespace zel::core {

struct SearchResults {
  std::vector<RegistryEntry> packages;
  // The registry's own count; it need not equal the number of packages returned.
  std::uint64_t total = 0;

  friend bool operator==(const SearchResults&, const SearchResults&) = default;
};

// Both keys required, others skipped; also the array [packages, total].
const base::codec::RecordDesc& describe(base::codec::Tag<SearchResults>);

class PackageRegistry {
public:
  virtual ~PackageRegistry() = default;

  // Packages matching a free-text query.
  virtual std::expected<SearchResults, RegistryError> search(std::string_view query) const = 0;
  // Every published entry of the package (`creator/slug`); an empty list means the registry
  // has nothing for it.
  virtual std::expected<std::vector<RegistryEntry>, RegistryError>
  get_versions(std::string_view name) const = 0;
  // The build of that exact version that suits this host.
  virtual std::expected<RegistryEntry, RegistryError>
  get_version(std::string_view name, std::string_view version) const = 0;
  // Brings the registry's local data up to date.
  virtual std::expected<void, RegistryError> refresh() const = 0;
  // The name the configuration gives the registry.
  virtual std::string_view name() const = 0;
};

} // namespace zel::core
