// The tests' fake cloud service as a program, to try the application by hand without the real
// service: a sign-in finished by handing the program its deep link, a profile, an empty library,
// personal projects with their images, an organization with a team, a Houdini build to install
// (a stand-in installer whose Houdini only echoes) and "no update". It prints how to start a test
// build against it and runs until interrupted.
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/fake_team_service.hpp"

#include <csignal>
#include <cstdio>
#include <signal.h>

namespace {

constexpr const char* kState = "try-it";
constexpr const char* kAccessToken = "try-access";
constexpr const char* kUser =
    R"({"id":"u-try","email":"ada@example.com","username":"ada","avatarUrl":null})";

} // namespace

int main() {
  // Blocked before the server's threads start, so that only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  fakes::FakeCloud cloud;
  const std::string origin = cloud.origin();
  using fakes::FakeCloud;
  // The program opens only an https sign-in page, which this loopback service cannot serve; the
  // page it names does not exist, and the sign-in is finished by the deep link printed below,
  // as the browser would hand it back.
  const std::string deep_link = std::string("brackenfold://callback?code=try-code&state=") + kState;
  cloud.answer("/v1/auth/login/initiate", 200,
               R"({"authUrl":"https://sign-in.invalid/authorize?state=)" + std::string(kState) +
                   R"(","state":")" + kState + R"("})");
  cloud.answer("/v1/auth/token", 200,
               FakeCloud::token_body(kAccessToken, "try-refresh", 3600, kUser));
  cloud.answer("/v1/auth/refresh", 200, FakeCloud::token_body(kAccessToken, "try-refresh", 3600));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-try","email":"ada@example.com","username":"ada","name":"Ada",)"
               R"("avatarUrl":null,"isCreator":false})");
  cloud.answer("/v1/user/library", 200, R"({"licenses":[]})");
  cloud.answer("/v1/desktop/update/linux/x86_64/0.49.3", fakes::ScriptedAnswer{204, ""});
  cloud.answer("/v1/activity/launch", 200, "{}");
  // No packages of the user's own or of the organization's.
  cloud.answer("/v1/creator/packages", 200, R"({"packages":[],"totalPages":1})");
  // Projects pushed from the program are kept for as long as the service runs.
  fakes::FakeProjectService projects(cloud);
  // The user's personal organization, and one studio they own with a team of two.
  fakes::FakeTeamService teams(cloud, kAccessToken, "u-try");
  teams.add_organization({{"name", "Ada"}, {"slug", "ada"}, {"isPersonal", true}});
  teams.add_organization(
      {{"name", "Acme Studio"}, {"slug", "acme"}, {"isPersonal", false}, {"role", "OWNER"}});
  teams.add_org_member("acme", {{"id", "u-try"}, {"name", "Ada"}, {"email", "ada@example.com"}},
                       "OWNER");
  teams.add_org_member("acme", {{"id", "u-bo"}, {"name", "Bo"}, {"email", "bo@example.com"}},
                       "MEMBER");
  teams.add_team("acme", "fx", "Effects", {{"u-try", "TEAM_ADMIN"}, {"u-bo", "TEAM_MEMBER"}});
  // Two production builds of one Houdini version; the newer one can be installed.
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"410"}, {"300"}}}});
  sidefx.publish_installer("20.5", "410");

  std::printf("Fake cloud service at %s\n\n"
              "Start a test build (scripts/test builds one in build/) against it:\n"
              "  BF_CLOUD_API_ORIGIN=%s \\\n"
              "  BF_UPDATE_ENDPOINT='%s/v1/desktop/update/{{target}}/{{arch}}/{{current_version}}' "
              "\\\n  build/src/desktop/brackenfold\n\n"
              "Signing in opens a page in the browser that does not exist; finish the sign-in as\n"
              "the browser would, by handing the program its link:\n"
              "  build/src/desktop/brackenfold '%s'\n\n"
              "Ctrl-C ends the service.\n",
              origin.c_str(), origin.c_str(), origin.c_str(), deep_link.c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&stop, &received);
  std::printf("\n%zu requests answered\n", cloud.requests().size());
  return 0;
}
