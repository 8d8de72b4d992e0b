// The push and the pull of personal projects against the fake cloud service's project list,
// with a real database in a temporary home: chunking and pairing of the push, edits made while
// a push is under way, renames and deletes with their tombstones, and the pull's page loop.
#include "desktop/projects/crud.hpp"
#include "desktop/projects/remote_deletes.hpp"
#include "desktop/projects/sync_pull.hpp"
#include "desktop/projects/sync_push.hpp"

#include <gmock/gmock.h>

#include "desktop/api/cloud_fixture.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/db/tombstones.hpp"
#include "fakes/fake_project_service.hpp"

namespace desktop::projects {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ProjectSyncTest : public desktop::testing::CloudTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(db::init_db().has_value());
    sign_in();
  }

  Project create(const std::string& name) {
    CreateProjectRequest request;
    request.name = name;
    request.houdini_version = "20.5.410";
    auto made = create_project(request, {});
    EXPECT_TRUE(made.has_value());
    return made.value_or(Project{});
  }
  static Project stored(const std::string& id) {
    auto db = db::open_db();
    return db::get_project_by_id(*db, id).value_or(Project{});
  }
  static std::vector<std::string> tombstones() {
    auto db = db::open_db();
    return db::list_remote_delete_tombstones(*db, "u1").value_or(std::vector<std::string>{});
  }
  std::vector<fakes::LoggedRequest> calls(const std::string& method) const {
    std::vector<fakes::LoggedRequest> out;
    for (auto& r : cloud.requests())
      if (r.method == method)
        out.push_back(std::move(r));
    return out;
  }

  fakes::FakeProjectService service{cloud};
};

TEST_F(ProjectSyncTest, APushSendsChunksOfAHundredAndMarksEveryPairedRowSynced) {
  for (int i = 0; i < 250; ++i)
    create("P" + std::to_string(i));
  auto listed = sync_push_projects(client);
  ASSERT_TRUE(listed.has_value()) << listed.error().message;

  const auto puts = calls("PUT");
  ASSERT_EQ(puts.size(), 3u);
  std::vector<std::size_t> sizes;
  for (const auto& put : puts) {
    const json body = json::parse(put.body);
    EXPECT_EQ(body["replaceAll"], false);
    sizes.push_back(body["projects"].size());
  }
  EXPECT_THAT(sizes, ElementsAre(100u, 100u, 50u));
  const json record = json::parse(puts[0].body)["projects"][0];
  EXPECT_FALSE(record.contains("packageIds")) << "left out when empty";
  EXPECT_FALSE(record.contains("description"));
  EXPECT_EQ(record["envVars"], json::object());
  EXPECT_EQ(record["envVarMethods"], json::object());
  EXPECT_EQ(record["includeDefaultPackage"], true);

  ASSERT_EQ(listed->size(), 250u);
  for (const auto& p : *listed) {
    EXPECT_EQ(p.sync_status, SyncStatus::Synced) << p.name;
    EXPECT_TRUE(p.remote_id.has_value());
  }
  cloud.clear_requests();
  ASSERT_TRUE(sync_push_projects(client).has_value());
  EXPECT_TRUE(calls("PUT").empty()) << "nothing pushable, no request";
}

TEST_F(ProjectSyncTest, AProjectEditedWhileItsPushIsUnderWayStaysModified) {
  const Project project = create("Edited");
  service.during_push = [&] {
    UpdateProjectRequest edit;
    edit.id = project.id;
    edit.description = std::optional<std::string>("changed meanwhile");
    ASSERT_TRUE(update_project(edit, {}).has_value());
  };
  ASSERT_TRUE(sync_push_projects(client).has_value());
  const Project after = stored(project.id);
  EXPECT_EQ(after.sync_status, SyncStatus::Local) << "the edit goes up with the next push";
  EXPECT_EQ(after.remote_id, "rp-1");

  service.during_push = nullptr;
  cloud.clear_requests();
  ASSERT_TRUE(sync_push_projects(client).has_value());
  EXPECT_EQ(json::parse(calls("PUT").at(0).body)["projects"][0]["description"],
            "changed meanwhile");
  EXPECT_EQ(stored(project.id).sync_status, SyncStatus::Synced);
}

TEST_F(ProjectSyncTest, RowsTheAnswerLeavesOutStayPendingWithAWarning) {
  const Project kept = create("Kept");
  const Project dropped = create("Dropped");
  cloud.answer_with("/v1/user/projects", [](const fakes::LoggedRequest&) {
    return fakes::FakeCloud::json(200, R"({"projects":[{"id":"r9","name":"Kept"}]})");
  });
  ASSERT_TRUE(sync_push_projects(client).has_value());
  EXPECT_EQ(stored(kept.id).sync_status, SyncStatus::Synced);
  EXPECT_EQ(stored(dropped.id).sync_status, SyncStatus::Local);
  EXPECT_THAT(log.messages(base::log::Level::Warn, kSyncTarget),
              ElementsAre("sync_push: 1 of 2 pushed row(s) unmatched in the response and left "
                          "pending, so they will be re-sent: " +
                          dropped.id));
}

TEST_F(ProjectSyncTest, ARenameRetiresTheServiceRowItLeftBehind) {
  const Project project = create("Old name");
  ASSERT_TRUE(sync_push_projects(client).has_value());
  ASSERT_EQ(stored(project.id).remote_id, "rp-1");

  UpdateProjectRequest rename;
  rename.id = project.id;
  rename.name = "New name";
  ASSERT_TRUE(update_project(rename, {}).has_value());
  cloud.clear_requests();
  ASSERT_TRUE(sync_push_projects(client).has_value());
  // The service knows the project by name: it answers a new row, and the old one goes.
  EXPECT_EQ(stored(project.id).remote_id, "rp-2");
  const auto deletes = calls("DELETE");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].target, "/v1/user/projects/rp-1");
  EXPECT_TRUE(tombstones().empty());
  ASSERT_EQ(service.stored().size(), 1u);
  EXPECT_EQ(service.stored()[0]["name"], "New name");
}

TEST_F(ProjectSyncTest, AFailedDeleteLeavesATombstoneThatTheNextSyncClears) {
  const Project project = create("Doomed");
  ASSERT_TRUE(sync_push_projects(client).has_value());
  service.delete_status = 500;
  ASSERT_TRUE(delete_project(client, project.id, {}).has_value()) << "only logged";
  EXPECT_THAT(tombstones(), ElementsAre("rp-1"));
  EXPECT_THAT(log.messages(base::log::Level::Warn, kCrudTarget),
              ElementsAre(HasSubstr("Server-side delete of project " + project.id +
                                    " failed, queued for retry: ")));

  // Still failing: the pull does not bring the project back.
  auto pulled = sync_pull_projects(client);
  ASSERT_TRUE(pulled.has_value()) << pulled.error().message;
  EXPECT_TRUE(pulled->empty());
  EXPECT_THAT(tombstones(), ElementsAre("rp-1"));

  service.delete_status = 0;
  ASSERT_TRUE(sync_push_projects(client).has_value());
  EXPECT_TRUE(tombstones().empty());
  EXPECT_TRUE(service.stored().empty());
  // Deleting an id without a row asks nothing of the service.
  cloud.clear_requests();
  EXPECT_TRUE(delete_project(client, "no-such-id", {}).has_value());
  EXPECT_TRUE(calls("DELETE").empty());
}

TEST_F(ProjectSyncTest, TheRemoteIdIsOnePathSegmentOfTheDelete) {
  auto db = db::open_db();
  ASSERT_TRUE(db::record_remote_delete_tombstone(*db, "../x y", "u1").has_value());
  auto failing = retry_deferred_remote_deletes(client, "u1");
  ASSERT_TRUE(failing.has_value());
  EXPECT_EQ(calls("DELETE").at(0).target, "/v1/user/projects/..%2Fx%20y");
  EXPECT_TRUE(failing->empty()) << "the fake answers 404, which counts as done";
}

TEST_F(ProjectSyncTest, ThePullFollowsTotalPagesOrStopsAtTheFirstShortPage) {
  struct Case {
    std::size_t projects;
    bool omit_total_pages;
    bool ignore_page;
    std::size_t requests;
    bool warned;
  };
  const std::vector<Case> cases{
      {0, false, false, 1, false}, {250, false, false, 3, false}, {200, true, false, 3, false},
      {37, true, false, 1, false}, {150, true, true, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.projects << " projects, totalPages "
                                      << (c.omit_total_pages ? "absent" : "given"));
    fakes::FakeCloud fresh_cloud;
    fakes::FakeProjectService fresh(fresh_cloud);
    fresh.omit_total_pages = c.omit_total_pages;
    fresh.ignore_page = c.ignore_page;
    for (std::size_t i = 0; i < c.projects; ++i)
      fresh.add({{"name", "Pulled " + std::to_string(i)}, {"houdiniVersion", "20.5.410"}});
    fakes::CapturingLog pull_log;
    api::ApiClient fresh_client{fresh_cloud.origin(), sleeper};
    auto pulled = sync_pull_projects(fresh_client);
    ASSERT_TRUE(pulled.has_value()) << pulled.error().message;
    EXPECT_EQ(fresh_cloud.requests_to("/v1/user/projects").size(), c.requests);
    EXPECT_EQ(pull_log.messages(base::log::Level::Warn, kSyncTarget).size(), c.warned ? 1u : 0u);
    auto db = db::open_db();
    ASSERT_TRUE(db->execute("DELETE FROM projects"));
  }
  EXPECT_EQ(cloud.requests().size(), 0u);
}

TEST_F(ProjectSyncTest, APulledProjectBecomesASyncedRowAndUnpushedEditsWin) {
  service.add({{"id", "c1"}, {"name", "From cloud"}, {"packageIds", {"a/b@1"}}});
  service.add({{"id", "c2"}, {"name", "Local edit"}, {"houdiniVersion", "19.5.1"}});
  const Project local = create("Local edit");
  auto pulled = sync_pull_projects(client);
  ASSERT_TRUE(pulled.has_value());
  ASSERT_EQ(pulled->size(), 2u);
  const auto& fresh = pulled->at(1).name == "From cloud" ? pulled->at(1) : pulled->at(0);
  EXPECT_EQ(fresh.sync_status, SyncStatus::Synced);
  EXPECT_EQ(fresh.houdini_version, "") << "absent gives the empty text";
  EXPECT_TRUE(fresh.include_default_package);
  EXPECT_THAT(fresh.package_ids, ElementsAre("a/b@1"));
  const Project linked = stored(local.id);
  EXPECT_EQ(linked.remote_id, "c2");
  EXPECT_EQ(linked.houdini_version, "20.5.410") << "the local edit is kept";
  EXPECT_EQ(linked.sync_status, SyncStatus::Local);
}

TEST_F(ProjectSyncTest, SignedOutTheSyncTouchesNothing) {
  ASSERT_TRUE(std::filesystem::remove(credentials_file()));
  for (const auto& result : {sync_push_projects(client), sync_pull_projects(client)}) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "Not authenticated");
    EXPECT_EQ(result.error().status, 401);
  }
  EXPECT_TRUE(cloud.requests().empty());
}

} // namespace
} // namespace desktop::projects
