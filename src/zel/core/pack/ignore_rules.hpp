// The ignore rules of a package folder: ".git/" and ".zel/", then the lines of its top-level
// `.gitignore` and `.zelignore`, read with gitignore syntax. The last rule that matches a path
// decides; a path no rule matches takes the decision of its nearest decided parent folder.
#pragma once

#include "zel/core/pack/glob.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zel::core {

class IgnoreRules {
public:
  // Adds one gitignore line; comments, blank lines and lines that are not valid patterns
  // add nothing.
  void add_line(std::string_view line);
  // Every line of the file up to the first one that is not valid UTF-8; a missing or
  // unreadable file, or one that is not a regular file, adds nothing.
  void add_file(const std::filesystem::path& file);

  // `relative` is '/'-separated, below the package folder.
  bool is_ignored(std::string_view relative, bool is_dir) const;
  // Whether the folder `relative` is ignored with everything in it: no negation could keep
  // anything below it.
  bool leaves_out_all_below(std::string_view relative) const;

private:
  struct Rule {
    Glob glob;
    bool negated = false;
    bool dir_only = false;
  };
  // Ignored, kept, or none when no rule matches the path itself.
  std::optional<bool> decide(std::string_view relative, bool is_dir) const;

  std::vector<Rule> rules_;
};

// The combined rules of a package folder.
IgnoreRules package_ignore_rules(const std::filesystem::path& package_dir);

} // namespace zel::core
