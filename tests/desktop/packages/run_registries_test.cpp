// What a run keeps of its registries' answers: each question asked once, and a registry that
// could not be asked is not asked again; one that answered, even that it lacks a package, is.
#include <gtest/gtest.h>

#include "desktop/packages/run_registries.hpp"

#include <map>
#include <mutex>
#include <string>

namespace desktop::packages {
namespace {

namespace core = ::zel::core;

core::RegistryError unreachable_error(std::string text) {
  return core::RegistryError(core::RegistryError::NetworkError{std::move(text), true, 0, "cloud"});
}

// Answers from a table by package name; counts what it is asked.
class TabledRegistry final : public core::PackageRegistry {
public:
  // name -> the answer to both lookups: a version, or the failure.
  explicit TabledRegistry(
      std::map<std::string, std::expected<std::string, core::RegistryError>> table, int* asks)
      : table_(std::move(table)), asks_(asks) {}

  std::expected<core::SearchResults, core::RegistryError> search(std::string_view) const override {
    return core::SearchResults{};
  }
  std::expected<std::vector<core::RegistryEntry>, core::RegistryError>
  get_versions(std::string_view name) const override {
    auto entry = get_version(name, "");
    if (!entry)
      return std::unexpected(entry.error());
    return std::vector<core::RegistryEntry>{*entry};
  }
  std::expected<core::RegistryEntry, core::RegistryError>
  get_version(std::string_view name, std::string_view) const override {
    ++*asks_;
    const auto found = table_.find(std::string(name));
    if (found == table_.end())
      return std::unexpected(
          core::RegistryError(core::RegistryError::PackageNotFound{std::string(name)}));
    if (!found->second)
      return std::unexpected(found->second.error());
    core::RegistryEntry entry;
    entry.name = std::string(name);
    entry.vers = *found->second;
    return entry;
  }
  std::expected<void, core::RegistryError> refresh() const override { return {}; }
  std::string_view name() const override { return "cloud"; }

private:
  std::map<std::string, std::expected<std::string, core::RegistryError>> table_;
  int* asks_;
};

// "1.0.0", or the failure's text.
std::string run_answer(RunRegistries& run, std::string_view name, std::string_view version) {
  auto set = run.set();
  if (!set)
    return set.error();
  if (version.empty()) {
    auto entries = core::registry_set_get_versions(**set, name);
    return entries ? entries->front().vers : entries.error().message();
  }
  auto entry = core::registry_set_get_version(**set, name, version, std::nullopt);
  return entry ? entry->vers : entry.error().message();
}

TEST(RunRegistries, EachQuestionIsAskedOnceAndAnUnreachableRegistryNeverAgain) {
  struct Case {
    const char* what;
    std::map<std::string, std::expected<std::string, core::RegistryError>> table;
    std::vector<std::pair<std::string, std::string>> asked; // package, version ("" for the list)
    std::vector<std::string> answers;
    int asks;
  };
  const std::vector<Case> cases{
      {"an answer is kept for the run",
       {{"acme/a", "1.2.0"}},
       {{"acme/a", "^1.0"}, {"acme/a", "^1.0"}, {"acme/a", ""}, {"acme/a", ""}},
       {"1.2.0", "1.2.0", "1.2.0", "1.2.0"},
       2},
      {"a registry that lacks a package is asked about the next",
       {{"acme/b", "2.0.0"}},
       {{"acme/a", "1.0.0"}, {"acme/b", "2.0.0"}},
       {"Version '1.0.0' of package 'acme/a' not found in registry", "2.0.0"},
       2},
      {"one out of reach is asked nothing more",
       {{"acme/a", std::unexpected(unreachable_error("request to /a timed out"))},
        {"acme/b", "2.0.0"}},
       {{"acme/a", "^1.0"}, {"acme/a", "^1.0"}, {"acme/b", ""}, {"acme/b", "2.0.0"}},
       {"Failed to connect to registry: request to /a timed out",
        "Failed to connect to registry: request to /a timed out",
        "Failed to connect to registry: request to /a timed out; not asked again in this run",
        "Failed to connect to registry: request to /a timed out; not asked again in this run"},
       1},
  };
  for (const Case& c : cases) {
    int asks = 0;
    std::vector<std::unique_ptr<core::PackageRegistry>> registries;
    registries.push_back(std::make_unique<TabledRegistry>(c.table, &asks));
    RunRegistries run(core::RegistrySet(std::move(registries)));
    std::vector<std::string> answers;
    for (const auto& [name, version] : c.asked)
      answers.push_back(run_answer(run, name, version));
    EXPECT_EQ(answers, c.answers) << c.what;
    EXPECT_EQ(asks, c.asks) << c.what;
  }
}

} // namespace
} // namespace desktop::packages
