// Feeds each input to the configuration reader; a file that reads is laid over the defaults,
// written and read back, and must come back unchanged. Any crash, hang, sanitizer report or
// abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zel/config/config_toml.hpp"
#include "zel/config/merge.hpp"
#include "zel/config/overlay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace config = zel::config;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto overlay = config::parse_config_overlay(text, "config.toml");
  if (!overlay)
    return 0;
  config::Config merged = config::default_config();
  config::apply_config_overlay(merged, *overlay);
  auto written = config::config_to_toml(merged);
  if (!written)
    return 0;
  auto again = config::parse_config_overlay(*written, "config.toml");
  if (!again)
    std::abort();
  config::Config reread = config::default_config();
  config::apply_config_overlay(reread, *again);
  if (reread != merged)
    std::abort();
  return 0;
}
