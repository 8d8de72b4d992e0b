// The package store's "in use by another process" failure turned into one that names the
// running sessions holding the package, and every failure the check leaves as it was.
#include "desktop/launch/contention.hpp"

#include "desktop/db/dev_packages.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/projects.hpp"
#include "fakes/temp_home.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace desktop::launch {
namespace {

AppError in_use(std::string_view spec) {
  return AppError{ErrorCode::PackageError,
                  fmt::format("Package {} is in use by another process; close any running Houdini "
                              "that depends on it and try again (Access is denied. (os error 5))",
                              spec)};
}

class Contention : public ::testing::Test {
protected:
  Contention() { EXPECT_TRUE(db::init_db().has_value()); }

  // A session of `project` whose project dev-links `package`.
  std::string session(std::string project, std::string package, std::optional<std::uint32_t> pid,
                      std::optional<std::string> name = {},
                      SessionState state = SessionState::Running) {
    auto db = db::open_db();
    EXPECT_TRUE(db::insert_dev_package(*db, package, project, "/ws/" + package).has_value());
    const auto ids = registry.register_new_session(project, SessionSource::Spawned);
    registry.update_session(ids.session_id, [&](Session& s) {
      s.pid = pid;
      s.custom_name = name;
      s.state = state;
    });
    return ids.session_id;
  }
  void add_project(const std::string& id, const std::string& name) {
    Project project;
    project.id = id;
    project.name = name;
    project.houdini_version = "20.5";
    auto db = db::open_db();
    EXPECT_TRUE(db::insert_project(*db, project, std::nullopt).has_value());
  }

  fakes::TempHome home;
  session::SessionRegistry registry;
};

TEST_F(Contention, NamesTheLiveSessionsThatLinkThePackageInProcessOrder) {
  add_project("p2", "Rigging");
  session("p1", "creator/tools", 4242, "lookdev");
  session("p2", "other/tools", 120); // another creator's package of the same short name
  const std::string unnamed = session("gone", "tools", std::nullopt);
  session("p3", "creator/tools", 7, "finished", SessionState::Exited);
  session("p4", "creator/toolsx", 8, "unrelated");

  const AppError explained =
      explain_package_contention(registry, in_use("\u00a0creator/tools@1.4.0 "));
  EXPECT_EQ(explained.code, ErrorCode::PackageError);
  EXPECT_FALSE(explained.status);
  EXPECT_EQ(explained.message,
            "creator/tools@1.4.0 is in use by a running Houdini session: " + unnamed +
                ", Rigging (pid 120), lookdev (pid 4242). Stop that session from the Sessions tab "
                "(or quit that Houdini) and relaunch \u2014 otherwise it keeps the previous "
                "build's files locked.");
}

TEST_F(Contention, LeavesEveryOtherFailureAsItWas) {
  session("p1", "creator/tools", 4242, "lookdev");
  session("p3", "creator/gizmo", 7, "finished", SessionState::Crashed);
  const AppError network{ErrorCode::NetworkError, "Could not reach the registry", 503};
  const AppError cases[] = {
      network,
      in_use("creator/tools"),      // no version
      in_use("creator/tools@"),     // nothing after the at sign
      in_use("@1.0"),               // nothing before it
      in_use("creator/gizmo@1.0"),  // only an ended session holds it
      in_use("creator/render@1.0"), // nobody holds it
  };
  for (const AppError& error : cases) {
    const AppError back = explain_package_contention(registry, error);
    EXPECT_EQ(back.code, error.code);
    EXPECT_EQ(back.message, error.message);
    EXPECT_EQ(back.status, error.status);
  }
}

} // namespace
} // namespace desktop::launch
