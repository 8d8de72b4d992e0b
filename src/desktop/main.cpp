// The program `brackenfold`. The application shell is not assembled yet: for now the
// program reports its version and the host it was built for, and exits.
#include "platform/host.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const auto& host = platform::host();
  std::printf("brackenfold 0.1.0 (%.*s)\n", static_cast<int>(host.package_platform_key.size()),
              host.package_platform_key.data());
  std::printf("The application window is not built yet; see README.md for what works so far.\n");
  return 0;
}
