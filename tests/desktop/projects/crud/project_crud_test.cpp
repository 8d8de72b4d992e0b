// The personal-project commands through the dispatcher, as the front-end calls them, over a
// real database in a temporary home: defaults and card order of new projects, the package id
// check, edits and their sync state, reordering, and rows scoped to the signed-in account.
#include "desktop/projects/crud.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "desktop/api/credentials_store.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/projects.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/command_call.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::projects {
namespace {

using nlohmann::json;

class ProjectCrudTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(db::init_db().has_value()); }

  static json call(std::string_view command, const json& args, bool expect_ok = true) {
    auto answer = fakes::call_command(command, args.dump());
    EXPECT_TRUE(answer.has_value()) << command << " is served";
    if (!answer)
      return nullptr;
    EXPECT_EQ(answer->ok, expect_ok) << answer->json;
    return json::parse(answer->json);
  }
  static json create(const std::string& name, json extra = json::object()) {
    extra["name"] = name;
    extra["houdiniVersion"] = "20.5.410";
    return call("create_project", {{"request", extra}});
  }
  static std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    for (const auto& p : call("get_projects", json::object()))
      names.push_back(p["name"]);
    return names;
  }
  static void sign_in(const std::string& user_id) {
    ASSERT_TRUE(api::save_credentials(Credentials{"a", "r", 1'900'000'000, "Bearer",
                                                  CredentialsUser{user_id, "u@x", "u", {}}})
                    .has_value());
  }

  fakes::TempHome home;
};

TEST_F(ProjectCrudTest, ANewProjectTakesTheDefaultsAndGoesBeforeEveryOther) {
  const json first = create("First");
  EXPECT_EQ(first["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(first["platform"], "linux") << "this host's platform";
  EXPECT_EQ(first["includeDefaultPackage"], true);
  EXPECT_EQ(first["syncStatus"], "local");
  EXPECT_EQ(first["remoteId"], nullptr);
  EXPECT_EQ(first["sortOrder"], -1);
  EXPECT_EQ(first["envVars"], json::object());
  EXPECT_EQ(first["packageIds"], json::array());
  EXPECT_EQ(first["createdAt"], first["updatedAt"]);
  EXPECT_EQ(first["lastUsed"], first["createdAt"]);

  const json second = create("Second", {{"platform", "WINDOWS"}, {"includeDefaultPackage", false}});
  EXPECT_EQ(second["sortOrder"], -2);
  EXPECT_EQ(second["platform"], "windows");
  EXPECT_EQ(second["includeDefaultPackage"], false);
  EXPECT_THAT(listed_names(), ::testing::ElementsAre("Second", "First"));
}

TEST_F(ProjectCrudTest, PackageIdsNeedTheirCreatorBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> ids;
    std::string refused; // "" when accepted
  };
  const std::vector<Case> cases{
      {{"creator/pkg", "creator/pkg@1.2", "a/b@^1"}, ""},
      {{"creator/pkg", "pkg@1.0"}, "pkg@1.0"},
      {{"@x/y"}, ""},           // the "@" is first: the whole id is checked
      {{"pkg@a/b"}, "pkg@a/b"}, // the "/" after the last "@" does not count
      {{"/"}, ""},              // only the "/" is looked for
  };
  for (const auto& c : cases) {
    const json answer =
        call("create_project",
             {{"request", {{"name", "P"}, {"houdiniVersion", "20.5"}, {"packageIds", c.ids}}}},
             c.refused.empty());
    if (!c.refused.empty()) {
      EXPECT_EQ(answer["code"], "validation_error");
      EXPECT_EQ(answer["message"], "Package '" + c.refused +
                                       "' is missing its creator prefix. Expected format: "
                                       "creator/package-name[@version].");
    }
  }
  EXPECT_EQ(listed_names().size(), 3u) << "the refused requests wrote nothing";
}

// The service never accepts a project without a Houdini version: it would wait to sync for good.
TEST_F(ProjectCrudTest, AProjectWithoutAHoudiniVersionIsRefusedAsTheFormRefusesIt) {
  const std::string id = create("Kept")["id"];
  for (const std::string version : {"", "  "}) {
    const json created =
        call("create_project", {{"request", {{"name", "P"}, {"houdiniVersion", version}}}}, false);
    EXPECT_EQ(created,
              (json{{"code", "validation_error"}, {"message", "Houdini version is required"}}));
    const json updated =
        call("update_project", {{"request", {{"id", id}, {"houdiniVersion", version}}}}, false);
    EXPECT_EQ(updated["message"], "Houdini version is required");
  }
  EXPECT_THAT(listed_names(), ::testing::ElementsAre("Kept"));
  EXPECT_EQ(call("get_projects", json::object())[0]["houdiniVersion"], "20.5.410");
}

TEST_F(ProjectCrudTest, AnEditReplacesClearsOrKeepsEachFieldAndMarksASyncedProjectModified) {
  const json made =
      create("Before",
             {{"description", "about"}, {"packageIds", {"a/b", "c/d"}}, {"envVars", {{"K", "v"}}}});
  const std::string id = made["id"];
  {
    auto db = db::open_db();
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->execute("UPDATE projects SET sync_status = 'synced' WHERE id = ?1", id));
  }
  const json edited = call("update_project", {{"request",
                                               {{"id", id},
                                                {"name", nullptr},
                                                {"description", nullptr},
                                                {"packageIds", json::array()},
                                                {"houdiniVersion", "21.0.440"}}}});
  EXPECT_EQ(edited["name"], "Before") << "null keeps a kept-unless-given field";
  EXPECT_EQ(edited["description"], nullptr) << "null clears a clearable field";
  EXPECT_EQ(edited["packageIds"], json::array());
  EXPECT_EQ(edited["envVars"], json({{"K", "v"}}));
  EXPECT_EQ(edited["houdiniVersion"], "21.0.440");
  EXPECT_EQ(edited["syncStatus"], "modified");
  EXPECT_EQ(edited["sortOrder"], made["sortOrder"]);
  EXPECT_EQ(call("get_projects", json::object())[0], edited) << "as stored";

  const json missing = call("update_project", {{"request", {{"id", "nope"}}}}, false);
  EXPECT_EQ(missing["code"], "database_error");
  EXPECT_EQ(missing["message"], "Project not found");
}

TEST_F(ProjectCrudTest, ReorderNumbersTheGivenIdsFromZero) {
  const std::string a = create("A")["id"];
  const std::string b = create("B")["id"];
  const std::string c = create("C")["id"];
  EXPECT_EQ(call("reorder_projects", {{"orderedIds", {a, "unknown", c, b}}}), nullptr);
  EXPECT_THAT(listed_names(), ::testing::ElementsAre("A", "C", "B"));
  EXPECT_EQ(call("get_projects", json::object())[2]["sortOrder"], 3);
}

TEST_F(ProjectCrudTest, RowsFollowTheSignedInAccount) {
  create("Unowned");
  sign_in("u1");
  EXPECT_THAT(listed_names(), ::testing::ElementsAre("Unowned")) << "claimed at the listing";
  create("Mine");
  sign_in("u2");
  EXPECT_TRUE(listed_names().empty());
  ASSERT_TRUE(std::filesystem::remove(home.path() / ".brackenfold" / "credentials.json"));
  EXPECT_TRUE(listed_names().empty()) << "signed out: only rows without owner";
}

TEST_F(ProjectCrudTest, AFailingTrayRebuildIsLoggedAndTheChangeStillSucceeds) {
  fakes::CapturingLog log;
  const TrayRebuild failing = [] {
    return std::expected<void, AppError>(std::unexpected(AppError{
        ErrorCode::InternalError, "Failed to set tray menu: gone", std::nullopt, std::nullopt}));
  };
  CreateProjectRequest request;
  request.name = "T";
  request.houdini_version = "20.5";
  auto made = create_project(request, failing);
  ASSERT_TRUE(made.has_value());
  EXPECT_TRUE(reorder_projects({made->id}, failing).has_value());
  EXPECT_THAT(log.messages(base::log::Level::Warn, kCrudTarget),
              ::testing::Each(::testing::HasSubstr("Failed to set tray menu: gone")));
  EXPECT_EQ(log.messages(base::log::Level::Warn, kCrudTarget).size(), 2u);
  EXPECT_EQ(listed_names().size(), 1u) << "no duplicate for a retry to make";
}

} // namespace
} // namespace desktop::projects
