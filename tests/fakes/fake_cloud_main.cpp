// The tests' fake cloud service as a program, to try the application by hand without the real
// service: a browser sign-in that completes at once, a profile, an empty library and "no
// update". It prints how to start a test build against it and runs until interrupted.
#include "fakes/fake_cloud.hpp"

#include <csignal>
#include <cstdio>
#include <signal.h>

namespace {

constexpr const char* kState = "try-it";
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
  // The sign-in page the browser is sent to hands the sign-in straight back to the application.
  cloud.answer("/v1/auth/login/initiate", 200,
               R"({"authUrl":")" + origin + "/authorize?state=" + kState + R"(","state":")" +
                   kState + R"("})");
  cloud.answer("/authorize",
               fakes::ScriptedAnswer{302,
                                     "",
                                     "text/plain",
                                     {{"Location", std::string("brackenfold://callback?code="
                                                               "try-code&state=") +
                                                       kState}}});
  cloud.answer("/v1/auth/token", 200,
               FakeCloud::token_body("try-access", "try-refresh", 3600, kUser));
  cloud.answer("/v1/auth/refresh", 200, FakeCloud::token_body("try-access", "try-refresh", 3600));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-try","email":"ada@example.com","username":"ada","name":"Ada",)"
               R"("avatarUrl":null,"isCreator":false})");
  cloud.answer("/v1/user/library", 200, R"({"licenses":[]})");
  cloud.answer("/v1/desktop/update/linux/x86_64/0.49.3", fakes::ScriptedAnswer{204, ""});

  std::printf("Fake cloud service at %s\n\n"
              "Start a test build (scripts/test builds one in build/) against it:\n"
              "  BF_CLOUD_API_ORIGIN=%s \\\n"
              "  BF_UPDATE_ENDPOINT='%s/v1/desktop/update/{{target}}/{{arch}}/{{current_version}}' "
              "\\\n  build/src/desktop/brackenfold\n\n"
              "Signing in opens %s/authorize in the browser, which hands the sign-in back to the\n"
              "program through brackenfold://callback. Ctrl-C ends the service.\n",
              origin.c_str(), origin.c_str(), origin.c_str(), origin.c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&stop, &received);
  std::printf("\n%zu requests answered\n", cloud.requests().size());
  return 0;
}
