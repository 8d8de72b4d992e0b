// The program `brackenfold`: it claims the single instance, so a later start hands its
// command line to the running one and ends before any large library is loaded, then loads the
// application library beside it and runs it with the claim.
#include "desktop/context/identity.hpp"
#include "desktop/program/app_library.hpp"
#include "platform/home.hpp"
#include "platform/process/self_process.hpp"
#include "platform/process/shared_library.hpp"
#include "platform/process/standard_streams.hpp"
#include "platform/single_instance/instance_claim.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: brackenfold [LINK]\n"
    "\n"
    "Opens Brackenfold, or brings the Brackenfold already running to the front.\n"
    "\n"
    "Arguments:\n"
    "  LINK        a brackenfold:// link (a sign-in's answer, a link from the web), handed to\n"
    "              the Brackenfold already running when there is one\n"
    "\n"
    "Options:\n"
    "  -h, --help  print this help and end\n";

// Asked for help: answered here, before the single instance is claimed or asked, so that a
// running Brackenfold is left alone.
bool wants_help(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h")
      return true;
  }
  return false;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "brackenfold: %s\n", message.c_str());
  return 1;
}

// A programming error before the application runs: reported and ended as the application's
// panics are (the panic hook is not installed yet, so the default report).
[[noreturn]] void panic_at(const char* file, int line, const char* message) {
  std::fprintf(stderr, "PANIC at %s:%d: %s\n", file, line, message);
  std::fflush(stderr);
  std::_Exit(101);
}

} // namespace

int main(int argc, char** argv) {
  platform::protect_standard_streams();
  if (wants_help(argc, argv)) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  namespace si = platform::single_instance;
  const auto home = platform::home_dir();
  if (!home)
    panic_at(__FILE__, __LINE__, "home directory must be resolvable");
  const auto paths =
      si::instance_paths(desktop::context::kIdentifier, *home / desktop::context::kAppHomeDirName);
  if (!paths)
    return fail(paths.error().message());
  auto claim = si::claim_or_hand_over(*paths);
  if (!claim)
    return fail(claim.error().message());

  const auto library_path =
      platform::own_executable().parent_path() / desktop::program::kAppLibraryName;
  auto library = platform::SharedLibrary::open(library_path);
  if (!library)
    return fail(library.error().message());
  auto entry = library->symbol(desktop::program::kAppEntrySymbol);
  if (!entry)
    return fail(entry.error().message());

  const auto handles = si::release_claim(*claim);
  const std::string lock_path = handles.paths.lock.string();
  const std::string socket_path = handles.paths.socket.string();
  const BrackenfoldLaunch launch{handles.lock_fd, handles.listener_fd, lock_path.c_str(),
                                 socket_path.c_str()};
  return reinterpret_cast<BrackenfoldAppMain>(*entry)(argc, argv, &launch);
}
