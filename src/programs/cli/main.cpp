// brackenfold-desktop-cli: runs the commands of the running Brackenfold from a terminal through
// its remote-control API.
#include "platform/process/standard_streams.hpp"
#include "programs/cli/client_run.hpp"

int main(int argc, char** argv) {
  platform::protect_standard_streams();
  return programs::cli::run_client(std::vector<std::string>(argv + 1, argv + argc));
}
