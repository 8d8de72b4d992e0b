// Personal projects changed through the remote API: the window's page hears of each change, as
// of one made in the window, and a project the service would never accept is refused.
#include "remote_api_fixture.hpp"

#include "fakes/test_time.hpp"

#include <nlohmann/json.hpp>

namespace remote_api_test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct RemoteProjects : RemoteApiFixture {
  void SetUp() override {
    RemoteApiFixture::SetUp();
    app->listen("main", "projects-changed-event");
  }
  std::vector<json> changes() {
    std::vector<json> out;
    for (const auto& event : app->host().events("main"))
      if (event.event == "projects-changed-event")
        out.push_back(json::parse(event.payload_json));
    return out;
  }
};

TEST_F(RemoteProjects, TheWindowHearsOfEachChangeAndAProjectWithoutAVersionIsRefused) {
  const auto created = invoke(
      R"({"command":"create_project","args":{"request":{"name":"Shot","houdiniVersion":"20.5"}}})");
  ASSERT_EQ(created.status, 200) << created.body;
  const std::string id = json::parse(created.body)["id"];
  ASSERT_TRUE(app->host().wait_for_events("main", 1, fakes::scaled(5s)));
  EXPECT_EQ(changes(), (std::vector<json>{{{"projectId", id}}}));

  const auto updated = invoke(json{{"command", "update_project"},
                                   {"args", {{"request", {{"id", id}, {"name", "Renamed"}}}}}}
                                  .dump());
  ASSERT_EQ(updated.status, 200) << updated.body;
  ASSERT_TRUE(app->host().wait_for_events("main", 2, fakes::scaled(5s)));
  EXPECT_EQ(changes().back(), (json{{"projectId", id}}));

  const auto refused = invoke(
      R"({"command":"create_project","args":{"request":{"name":"Shot","houdiniVersion":""}}})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body,
            R"({"error":{"code":"validation_error","message":"Houdini version is required"}})");
  const auto listed = invoke(R"({"command":"get_projects"})");
  EXPECT_EQ(json::parse(listed.body).size(), 1u);
  EXPECT_EQ(changes().size(), 2u) << "a refused change tells the window nothing";
}

} // namespace
} // namespace remote_api_test
