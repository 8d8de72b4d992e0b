#include "zel/core/pack/ignore_rules.hpp"

#include "base/text/utf8.hpp"
#include "platform/fs/read_whole_file.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace zel::core {
namespace {

// Far more than any ignore file a person writes; a file past it is taken for unreadable.
constexpr std::size_t kMaxIgnoreFileBytes = 64 * 1024 * 1024;

// Git's rule for the end of a line: trailing spaces go, unless a backslash quotes one; the
// quoted space and everything before it stay.
std::string_view without_trailing_spaces(std::string_view line) {
  std::size_t end = line.size();
  std::optional<std::size_t> first_trailing_space;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') {
      if (!first_trailing_space)
        first_trailing_space = i;
      continue;
    }
    if (line[i] == '\\') {
      if (++i == line.size())
        return line; // a lone backslash at the end: git keeps the line as it is
    }
    first_trailing_space.reset();
  }
  if (first_trailing_space)
    end = *first_trailing_space;
  return line.substr(0, end);
}

} // namespace

void IgnoreRules::add_line(std::string_view line) {
  if (line.starts_with('#'))
    return;
  line = without_trailing_spaces(line);
  if (line.empty())
    return;
  Rule rule{};
  bool anchored = false;
  if (line.starts_with("\\!") || line.starts_with("\\#")) {
    line.remove_prefix(1);
  } else {
    if (line.starts_with('!')) {
      rule.negated = true;
      line.remove_prefix(1);
    }
    if (line.starts_with('/')) {
      anchored = true;
      line.remove_prefix(1);
    }
  }
  if (line.ends_with('/')) {
    rule.dir_only = true;
    line.remove_suffix(1);
    if (line.ends_with('\\'))
      line.remove_suffix(1);
  }
  std::string pattern(line);
  // A pattern without an inner '/' matches at any depth.
  if (!anchored && pattern.find('/') == std::string::npos && !pattern.starts_with("**/"))
    pattern = "**/" + pattern;
  // "dir/**" is everything inside the folder, not the folder itself.
  if (pattern.ends_with("/**"))
    pattern += "/*";
  auto glob = Glob::compile(
      pattern, {.literal_separator = true, .strict_recursive = false, .alternates = false});
  if (!glob)
    return;
  rule.glob = std::move(*glob);
  rules_.push_back(std::move(rule));
}

void IgnoreRules::add_file(const std::filesystem::path& file) {
  // A pipe or a device in the file's place adds nothing rather than keeping the pack waiting.
  auto text = platform::fs::read_regular_file(file, kMaxIgnoreFileBytes);
  if (!text)
    return;
  std::string_view rest = *text;
  if (rest.starts_with("\xEF\xBB\xBF"))
    rest.remove_prefix(3);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!base::text::is_valid_utf8(line))
      return;
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    add_line(line);
  }
}

std::optional<bool> IgnoreRules::decide(std::string_view relative, bool is_dir) const {
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it)
    if ((!it->dir_only || is_dir) && it->glob.matches(relative))
      return !it->negated;
  return std::nullopt;
}

bool IgnoreRules::is_ignored(std::string_view relative, bool is_dir) const {
  if (auto decided = decide(relative, is_dir))
    return *decided;
  for (std::size_t slash = relative.rfind('/'); slash != std::string_view::npos && slash > 0;
       slash = relative.rfind('/', slash - 1)) {
    if (auto decided = decide(relative.substr(0, slash), true))
      return *decided;
  }
  return false;
}

bool IgnoreRules::leaves_out_all_below(std::string_view relative) const {
  if (relative.empty() || !is_ignored(relative, true))
    return false;
  return std::ranges::none_of(rules_, [](const Rule& rule) { return rule.negated; });
}

IgnoreRules package_ignore_rules(const std::filesystem::path& package_dir) {
  IgnoreRules rules;
  rules.add_line(".git/");
  rules.add_line(".zel/");
  rules.add_file(package_dir / ".gitignore");
  rules.add_file(package_dir / ".zelignore");
  return rules;
}

} // namespace zel::core
