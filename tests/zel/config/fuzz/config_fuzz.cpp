// Feeds stdin to the configuration reader; a file that reads is laid over the defaults,
// written and read back, and must come back unchanged. Any crash, hang, sanitizer report or
// abort is a finding.
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "zel/config/config_toml.hpp"
#include "zel/config/merge.hpp"
#include "zel/config/overlay.hpp"

int main() {
  namespace config = zel::config;
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  auto overlay = config::parse_config_overlay(text, "config.toml");
  if (!overlay)
    return overlay.error().toml_error.empty() ? 1 : 0;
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
