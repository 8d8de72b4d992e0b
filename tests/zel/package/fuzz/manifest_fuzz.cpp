// Feeds each input to the manifest reader and the requirement compiler: any crash, hang or
// sanitizer report is a finding. Errors are rendered too, whole and cut as zel shows them, so
// that positions past the end of a line or of the text are exercised; a cut display that still
// echoes a long line is a finding.
#include <cstdint>
#include <string>

#include "zel/package/houdini_requirement.hpp"
#include "zel/package/manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto manifest = zel::package::read_manifest_text(text);
  std::size_t sink = 0;
  if (!manifest) {
    sink += base::toml::render_read_error(manifest.error(), text).size();
    // zel's display: the source line is cut to a stretch of 200 bytes around the error, and so
    // is the caret line under it, whatever the line's length.
    const std::string cut = base::toml::render_read_error(manifest.error(), text, 200);
    std::size_t start = 0;
    for (int line = 0; line < 4 && start < cut.size(); ++line) {
      const std::size_t end = cut.find('\n', start);
      if ((line == 2 || line == 3) && (end == std::string::npos ? cut.size() : end) - start > 640)
        __builtin_trap();
      start = end == std::string::npos ? cut.size() : end + 1;
    }
    sink += cut.size();
  } else if (manifest->compat.houdini) {
    sink += zel::package::compile_validated_houdini_requirement(*manifest->compat.houdini).size();
  }
  if (auto compiled = zel::package::compile_houdini_requirement(text))
    sink += compiled->size();
  if (auto bound = zel::package::houdini_req_lower_bound(text))
    sink += bound->size();
  // Keeps the results alive without a branch the fuzzer would chase.
  static volatile std::size_t kept;
  kept = sink;
  return 0;
}
