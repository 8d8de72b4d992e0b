// The sync benchmarks' project, naming every package of the benchmark's registry, and one
// project dependency sync of it as the program runs it: the project folder's dependencies into
// the store under `home`; any failure ends the benchmark.
#pragma once

#include "zel/config/config.hpp"
#include "zel/core/sync/project_sync.hpp"

#include "package_host.hpp"

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fstream>
#include <memory>
#include <string>

namespace bench {

inline void write_sync_project(const std::filesystem::path& folder, const std::string& origin) {
  std::string dependencies;
  for (int i = 0; i < kPackages; ++i)
    dependencies += fmt::format("\"bench/{}\" = \"1.0.0\"\n", package_name(i));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "zel.toml")
      << fmt::format("[package]\npath = \"studio/shot\"\nname = \"shot\"\nversion = \"0.1.0\"\n\n"
                     "[[registries]]\nname = \"bench\"\nurl = \"{}/registry\"\ntype = "
                     "\"api\"\n\n[dependencies]\n{}",
                     origin, dependencies);
}

inline void sync_project(const std::filesystem::path& folder, const std::filesystem::path& home) {
  // The settings zel and the program start from (eight downloads at once), as the program reads
  // them when no file changes them.
  auto config = std::make_shared<zel::config::Config>(zel::config::default_config());
  config->storage = {home, home / "cache", home / "packages", home / "registry"};
  auto store = std::make_shared<zel::core::StorageManager>();
  store->folders = config->storage;
  auto project = zel::core::open_project(folder, store, config);
  if (!project) {
    fmt::print(stderr, "cannot open the project: {}\n", project.error().message());
    std::exit(1);
  }
  auto synced = zel::core::sync_project_dependencies(*project);
  if (!synced || synced->size() != kPackages) {
    fmt::print(stderr, "sync failed: {}\n",
               synced ? "not every package"
                      : fmt::format("{}", fmt::join(synced.error().causes(), ": ")));
    std::exit(1);
  }
}

} // namespace bench
