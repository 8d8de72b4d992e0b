// The team side in the real program against the fake cloud service, as a signed-in user walks
// it: switch to an organization, open its Teams tab and a team's page, add one organization
// member and remove another, and rename the team, which saves on its own.
#include "fakes/fake_team_service.hpp"
#include "ui_steps.hpp"

#include <fstream>

using namespace program_ui;

namespace {

constexpr std::string_view kToken = "acc-1";

// A stored sign-in for user u-me, as the program keeps it.
void sign_in(const fs::path& home) {
  const fs::path folder = home / ".brackenfold";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  const Json credentials{{"accessToken", kToken},
                         {"refreshToken", "ref-1"},
                         {"expiresAt", 4'102'444'800},
                         {"tokenType", "Bearer"},
                         {"user",
                          {{"id", "u-me"},
                           {"email", "ada@example.com"},
                           {"username", "ada"},
                           {"avatarUrl", nullptr}}}};
  std::ofstream(folder / "credentials.json") << credentials.dump();
  fs::permissions(folder / "credentials.json", fs::perms::owner_read | fs::perms::owner_write);
}

// The organization Acme (the user owns it), its people and its team Effects.
void seed_acme(fakes::FakeTeamService& service) {
  service.add_organization({{"name", "Ada"}, {"slug", "ada"}, {"isPersonal", true}});
  service.add_organization(
      {{"name", "Acme Studio"}, {"slug", "acme"}, {"isPersonal", false}, {"role", "OWNER"}});
  service.add_org_member("acme", {{"id", "u-me"}, {"name", "Ada"}, {"email", "ada@example.com"}},
                         "OWNER");
  service.add_org_member("acme", {{"id", "u-2"}, {"name", "Bo"}, {"email", "bo@example.com"}},
                         "MEMBER");
  service.add_org_member("acme", {{"id", "u-3"}, {"name", "Cy"}, {"email", "cy@example.com"}},
                         "MEMBER");
  service.add_team("acme", "fx", "Effects", {{"u-me", "TEAM_ADMIN"}, {"u-2", "TEAM_MEMBER"}});
}

// The renewal that a start with a stored sign-in asks for, and the user's profile.
void serve_profile(fakes::FakeCloud& cloud) {
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body(std::string(kToken), "ref-1"));
  cloud.guard("/v1/user/profile", std::string(kToken),
              R"({"id":"u-me","email":"ada@example.com","username":"ada","name":"Ada"})");
}

// Switches the header's scope to the organization named `name`.
bool switch_scope(webview_test::WebDriverSession& session, const std::string& name) {
  return click(session, "//button[@aria-label='Switch organization scope']") &&
         click(session, "//*[@role='menuitem'][normalize-space()=" + xpath_literal(name) + "]");
}

} // namespace

TEST_F(ProgramUi, TeamMembersAreAddedAndRemovedAndTheTeamRenamedFromItsPage) {
  fakes::FakeCloud cloud;
  fakes::FakeTeamService service(cloud, std::string(kToken));
  seed_acme(service);
  serve_profile(cloud);
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  sign_in(home_.path());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, page_shows("Projects")), "shown")
      << session->run("done(document.body.innerText)").dump();
  ASSERT_TRUE(switch_scope(*session, "Acme Studio"));
  ASSERT_TRUE(click(*session, "//button[@role='tab'][normalize-space()='Teams']"));
  ASSERT_TRUE(click(*session, "//*[@data-team='fx']"));
  ASSERT_EQ(
      wait_until(*session, page_shows("Team settings") + " && " + page_shows("cy@example.com")),
      "shown");

  // Cy joins as a member; Bo leaves after the confirmation.
  ASSERT_TRUE(click(*session, "//button[@role='switch'][@aria-label='Cy is on the team']"));
  EXPECT_EQ(wait_until(*session, page_shows("Member added")), "shown");
  ASSERT_TRUE(click(*session, "//button[@role='switch'][@aria-label='Bo is on the team']"));
  ASSERT_EQ(wait_until(*session, page_shows("Are you sure you want to remove Bo from this team?")),
            "shown");
  ASSERT_TRUE(click(*session, "//*[@role='alertdialog']//button[normalize-space()='Remove']"));
  EXPECT_EQ(wait_until(*session, page_shows("Member removed")), "shown");
  EXPECT_TRUE(eventually([&] {
    return service.team_members("acme", "fx") == std::vector<std::string>{"u-me", "u-3"};
  }));

  // A new name is saved a moment after the typing stops.
  ASSERT_TRUE(type_into(*session, "//input[@placeholder='Team name']", " & Sims"));
  EXPECT_TRUE(eventually([&] {
    for (const auto& request : cloud.requests_to("/v1/organizations/acme/teams/fx"))
      if (request.method == "PUT" && request.body == R"({"name":"Effects & Sims"})")
        return true;
    return false;
  }));
  ASSERT_TRUE(click(*session, button_named("Back to teams")));
  EXPECT_EQ(wait_until(*session, page_shows("Effects & Sims")), "shown");

  // Every team call went out once per action, with the user's token.
  const auto adds = cloud.requests_to("/v1/organizations/acme/teams/fx/members");
  const auto posts =
      std::count_if(adds.begin(), adds.end(), [](const auto& r) { return r.method == "POST"; });
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(adds.at(0).header("authorization"), "Bearer acc-1");
}
