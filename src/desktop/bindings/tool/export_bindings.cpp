// bf_export_bindings OUTPUT: writes the front-end's typed declarations (bindings.ts) from the
// command table, the events and the type descriptions. The file is committed; a test checks
// that it matches what this program writes.
#include <cstdio>
#include <filesystem>

#include "base/fs/atomic_write.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/bindings/typescript.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bf_export_bindings OUTPUT\n");
    return 2;
  }
  const auto builder = desktop::bindings::build_bindings();
  const std::string text = desktop::bindings::typescript_bindings(builder);
  const std::filesystem::path output = argv[1];
  if (auto written = base::fs::atomic_write(output, text); !written) {
    std::fprintf(stderr, "bf_export_bindings: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
