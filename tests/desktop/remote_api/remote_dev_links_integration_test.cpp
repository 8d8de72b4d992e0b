// A project's dev-package links changed through the remote API: the window's page hears of each
// link made or dropped, as of one made in the window, and of none that was refused.
#include "remote_api_fixture.hpp"

#include "fakes/test_time.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace remote_api_test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct RemoteDevLinks : RemoteApiFixture {
  void SetUp() override {
    RemoteApiFixture::SetUp();
    app->listen("main", "dev-packages-changed-event");
  }
  std::vector<json> changes() {
    std::vector<json> out;
    for (const auto& event : app->host().events("main"))
      if (event.event == "dev-packages-changed-event")
        out.push_back(json::parse(event.payload_json));
    return out;
  }
  HttpAnswer call(const std::string& command, const json& args) {
    return invoke(json{{"command", command}, {"args", args}}.dump());
  }
};

TEST_F(RemoteDevLinks, TheWindowHearsOfEachLinkMadeOrDroppedAndOfNoneRefused) {
  const auto created =
      call("create_project", {{"request", {{"name", "Shot"}, {"houdiniVersion", "20.5"}}}});
  ASSERT_EQ(created.status, 200) << created.body;
  const std::string id = json::parse(created.body)["id"];
  const auto folder = home.path() / "dev" / "tool";
  std::filesystem::create_directories(folder);

  const auto linked = call("add_dev_package",
                           {{"name", "acme/tool"}, {"path", folder.string()}, {"target_id", id}});
  ASSERT_EQ(linked.status, 200) << linked.body;
  ASSERT_TRUE(app->host().wait_for_events("main", 1, fakes::scaled(5s)));
  EXPECT_EQ(changes(), (std::vector<json>{{{"targetId", id}}}));

  const auto unlinked = call("remove_dev_package", {{"name", "acme/tool"}, {"target_id", id}});
  ASSERT_EQ(unlinked.status, 200) << unlinked.body;
  ASSERT_TRUE(app->host().wait_for_events("main", 2, fakes::scaled(5s)));
  EXPECT_EQ(changes().back(), (json{{"targetId", id}}));

  // A link to no known project is refused, and the window is told nothing.
  const auto refused = call(
      "add_dev_package", {{"name", "acme/tool"}, {"path", folder.string()}, {"target_id", "nope"}});
  EXPECT_EQ(refused.status, 400) << refused.body;
  const auto listed = call("list_all_dev_packages", json::object());
  ASSERT_EQ(listed.status, 200) << listed.body;
  EXPECT_EQ(json::parse(listed.body), json::array());
  EXPECT_EQ(changes().size(), 2u);
}

} // namespace
} // namespace remote_api_test
