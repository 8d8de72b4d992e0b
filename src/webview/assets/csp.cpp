#include "webview/assets/csp.hpp"

#include <algorithm>
#include <vector>

namespace webview {
namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<std::string> split_ws(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t')
      ++i;
    if (i > start)
      out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

std::vector<Directive> parse(std::string_view policy) {
  std::vector<Directive> out;
  while (!policy.empty()) {
    const auto semi = policy.find(';');
    auto words = split_ws(policy.substr(0, semi));
    if (!words.empty()) {
      Directive d{words.front(), {}};
      d.sources.assign(words.begin() + 1, words.end());
      out.push_back(std::move(d));
    }
    if (semi == std::string_view::npos)
      break;
    policy.remove_prefix(semi + 1);
  }
  return out;
}

} // namespace

std::string complete_csp(std::string_view policy, std::span<const std::string_view> hashes) {
  auto directives = parse(policy);
  auto find = [&](std::string_view name) {
    return std::find_if(directives.begin(), directives.end(),
                        [&](const Directive& d) { return d.name == name; });
  };
  auto script = find("script-src");
  if (script == directives.end()) {
    Directive d{"script-src", {}};
    if (auto def = find("default-src"); def != directives.end())
      d.sources = def->sources;
    directives.push_back(std::move(d));
    script = directives.end() - 1;
  }
  for (const auto hash : hashes) {
    if (std::find(script->sources.begin(), script->sources.end(), hash) == script->sources.end()) {
      script->sources.emplace_back(hash);
    }
  }
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty())
      out += "; ";
    out += d.name;
    for (const auto& s : d.sources) {
      out += ' ';
      out += s;
    }
  }
  return out;
}

} // namespace webview
