// Houdini trees on disk for the discovery and uninstall tests: a temporary home (so the app's
// own install folder and database are private) and a fake host install root.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/endpoints/endpoints.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/mod.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::testing {

// bin/houdini (and the other named programs) and, when given, the version header.
inline void make_houdini_tree(const std::filesystem::path& root,
                              std::optional<std::string> header_version,
                              std::initializer_list<const char*> programs = {"houdini", "hython"}) {
  std::filesystem::create_directories(root / "bin");
  for (const char* program : programs)
    std::ofstream(root / "bin" / program) << "#!/bin/sh\n";
  if (header_version) {
    std::filesystem::create_directories(root / "toolkit/include/SYS");
    std::ofstream(root / "toolkit/include/SYS/SYS_Version.h")
        << "// version\n#define SYS_VERSION_FULL \"" << *header_version << "\"\n";
  }
}

class HoudiniTest : public ::testing::Test {
protected:
  HoudiniTest() {
    std::filesystem::create_directories(opt);
    env.set(std::string(base::endpoints::kHoudiniInstallRootVariable), opt.string());
    env.set(std::string(base::endpoints::kSidefxLauncherCliVariable),
            (home.path() / "no-launcher").string());
    EXPECT_TRUE(db::init_db().has_value());
  }
  std::filesystem::path user_root() const { return home.path() / ".brackenfold" / "houdini"; }
  void record(const std::string& id, const std::string& version) {
    auto db = db::open_db();
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db::insert_managed_installation(*db, id, version, "x", "linux").has_value());
  }

  fakes::TempHome home;
  std::filesystem::path opt = home.path() / "opt";
  fakes::ScopedEnv env;
};

} // namespace desktop::testing
