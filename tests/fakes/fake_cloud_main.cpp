// The hand-trial kit's service as a program, to try the application by hand without the real
// service: it serves everything the kit's service serves on a fixed loopback port, keeps its
// state in a folder across restarts, writes a script there that starts the test build against
// it in a home of its own, prints how to use it, and runs until interrupted.
//
//   fake-cloud --state DIR --program PATH [--port N] [--slow]
#include "fakes/kit_service.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <string>

namespace {

constexpr int kDefaultPort = 47831;

struct Arguments {
  fakes::KitOptions options;
  std::filesystem::path program;
};

int usage(const char* error) {
  std::fprintf(stderr,
               "fake-cloud: %s\n"
               "usage: fake-cloud --state DIR --program PATH [--port N] [--slow]\n",
               error);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  arguments.options.port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--slow") {
      arguments.options.slow = true;
    } else if (arg == "--state" && has_value) {
      arguments.options.state = std::filesystem::absolute(argv[++i]);
    } else if (arg == "--program" && has_value) {
      arguments.program = std::filesystem::absolute(argv[++i]);
    } else if (arg == "--port" && has_value) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 1 || port > 65535)
        return usage("--port takes a number from 1 to 65535");
      arguments.options.port = static_cast<int>(port);
    } else {
      return usage(("unknown argument " + arg).c_str());
    }
  }
  if (arguments.options.state.empty() || arguments.program.empty())
    return usage("--state and --program are required");

  // Blocked before the server's threads start, so that only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  fakes::KitService kit(arguments.options);
  if (!kit.listening()) {
    std::fprintf(stderr,
                 "fake-cloud: port %d is taken; is the service running already? Another port: "
                 "--port N\n",
                 arguments.options.port);
    return 1;
  }
  const auto launcher = arguments.options.state / "start-brackenfold";
  kit.write_launcher(launcher, arguments.program);

  std::printf(
      "Fake cloud service at %s%s\n"
      "State kept in %s\n\n"
      "Start the program against it (any number of times; --help says what it takes):\n"
      "  %s\n"
      "It keeps its data in a home of its own, apart from yours:\n"
      "  %s\n\n"
      "\"Sign in with Brackenfold\" opens a page that does not exist; finish the sign-in as the\n"
      "browser would, by handing the program the link of that sign-in (again for each later\n"
      "one, after a log out too):\n"
      "  %s --sign-in\n\n"
      "You are Ada, a creator: your package Rig Tools has a working copy to release from in\n"
      "  %s\n"
      "In Python consoles of the stand-in Houdini, end it as a crash with:\n"
      "  import os, signal; os.kill(os.getppid(), signal.SIGSEGV)\n\n"
      "%s\n"
      "Ctrl-C stops the service; started again, it carries on where it was.\n",
      kit.origin().c_str(),
      arguments.options.slow ? " (slow downloads and installs, for programs already running too)"
                             : "",
      arguments.options.state.c_str(), launcher.c_str(), kit.program_home().c_str(),
      launcher.c_str(), kit.creator_folder().c_str(),
      kit.zel_instructions(arguments.program.parent_path() / "zel").c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&stop, &received);
  std::printf("\n%zu requests answered\n", kit.cloud().requests().size());
  return 0;
}
