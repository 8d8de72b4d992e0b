#include "desktop/packages/run_registries.hpp"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/packages/package_config.hpp"

namespace desktop::packages {
namespace {

namespace core = ::zel::core;

// A registry found out of reach answers every later ask with that failure at once. Its text
// names the request that failed, so the answer says it was not sent again.
template <typename Kind>
std::optional<core::RegistryError> noted_again(const core::RegistryError& failure) {
  const auto* kind = failure.get_if<Kind>();
  if (kind == nullptr)
    return std::nullopt;
  auto again = *kind;
  again.text += "; not asked again in this run";
  return core::RegistryError(std::move(again));
}

core::RegistryError not_asked_again(const core::RegistryError& failure) {
  if (auto noted = noted_again<core::RegistryError::NetworkError>(failure))
    return std::move(*noted);
  if (auto noted = noted_again<core::RegistryError::GitError>(failure))
    return std::move(*noted);
  return failure;
}

class RememberingRegistry final : public core::PackageRegistry {
public:
  explicit RememberingRegistry(std::unique_ptr<core::PackageRegistry> inner)
      : inner_(std::move(inner)) {}

  std::expected<core::SearchResults, core::RegistryError>
  search(std::string_view query) const override {
    if (auto known = out_of_reach())
      return std::unexpected(std::move(*known));
    return inner_->search(query);
  }

  std::expected<std::vector<core::RegistryEntry>, core::RegistryError>
  get_versions(std::string_view name) const override {
    return remembered(versions_, std::string(name), [&] { return inner_->get_versions(name); });
  }

  std::expected<core::RegistryEntry, core::RegistryError>
  get_version(std::string_view name, std::string_view version) const override {
    return remembered(builds_, std::pair{std::string(name), std::string(version)},
                      [&] { return inner_->get_version(name, version); });
  }

  std::expected<void, core::RegistryError> refresh() const override { return inner_->refresh(); }

  std::string_view name() const override { return inner_->name(); }

private:
  std::optional<core::RegistryError> out_of_reach() const {
    std::lock_guard lock(mutex_);
    if (!out_of_reach_)
      return std::nullopt;
    return not_asked_again(*out_of_reach_);
  }

  // Asked without the lock held: a slow registry does not hold up answers already known.
  template <typename Map, typename Key, typename Ask>
  typename Map::mapped_type remembered(Map& answers, Key key, Ask ask) const {
    {
      std::lock_guard lock(mutex_);
      if (auto found = answers.find(key); found != answers.end())
        return found->second;
      if (out_of_reach_)
        return std::unexpected(not_asked_again(*out_of_reach_));
    }
    auto answer = ask();
    std::lock_guard lock(mutex_);
    if (!answer && answer.error().unreachable() && !out_of_reach_)
      out_of_reach_ = answer.error();
    answers.insert_or_assign(std::move(key), answer);
    return answer;
  }

  std::unique_ptr<core::PackageRegistry> inner_;
  mutable std::mutex mutex_;
  mutable std::map<std::string,
                   std::expected<std::vector<core::RegistryEntry>, core::RegistryError>>
      versions_;
  mutable std::map<std::pair<std::string, std::string>,
                   std::expected<core::RegistryEntry, core::RegistryError>>
      builds_;
  mutable std::optional<core::RegistryError> out_of_reach_;
};

// The set whose registries keep their answers for the run.
core::RegistrySet remembering_registries(core::RegistrySet set) {
  std::vector<std::unique_ptr<core::PackageRegistry>> wrapped;
  for (auto& registry : std::move(set).take_registries())
    wrapped.push_back(std::make_unique<RememberingRegistry>(std::move(registry)));
  return core::RegistrySet(std::move(wrapped));
}

} // namespace

RunRegistries::RunRegistries(core::RegistrySet set)
    : opened_(remembering_registries(std::move(set))) {}

std::expected<const core::RegistrySet*, std::string> RunRegistries::set() {
  std::lock_guard lock(mutex_);
  if (!opened_) {
    auto built = open_registry_set();
    if (built)
      opened_.emplace(remembering_registries(std::move(*built)));
    else
      opened_.emplace(std::unexpected(built.error().message()));
  }
  if (!*opened_)
    return std::unexpected(opened_->error());
  return &**opened_;
}

} // namespace desktop::packages
