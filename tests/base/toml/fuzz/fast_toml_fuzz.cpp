// Feeds each input to the fast TOML reader and, where it takes the text, to the parser: a
// document the parser refuses, or a tree other than the parser's, is a finding (an abort).
#include "base/toml/fast_parse.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_tree_difference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ::toml::table fast;
  if (!base::toml::fast_parse_toml(text, fast))
    return 0;
  auto root = base::toml::parse_toml(text);
  if (!root) {
    std::fprintf(stderr, "taken by the fast reader, refused by the parser: %s\n",
                 root.error().message.c_str());
    std::abort();
  }
  if (const auto difference = base::toml::testing::toml_tree_difference(fast, *root->node());
      !difference.empty()) {
    std::fprintf(stderr, "the trees differ at %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
