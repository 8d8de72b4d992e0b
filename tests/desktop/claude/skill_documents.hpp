// Reading the embedded skill documents in tests: every file with its text, one file by its
// path, its lines, and the `zel` commands it shows.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/claude/skills/plugin_skills.hpp"

namespace desktop::claude::skill_test {

struct Document {
  std::string name; // "<skill>/<path>"
  std::string_view text;
};

inline std::vector<Document> all_documents() {
  std::vector<Document> documents;
  for (const PluginSkill& skill : plugin_skills())
    for (const SkillFile& file : skill.files)
      documents.push_back({std::string(skill.name) + "/" + std::string(file.path), file.contents});
  return documents;
}

inline std::string_view skill_file(std::string_view skill, std::string_view path) {
  for (const PluginSkill& entry : plugin_skills())
    for (const SkillFile& file : entry.files)
      if (entry.name == skill && file.path == path)
        return file.contents;
  ADD_FAILURE() << "no skill file " << skill << "/" << path;
  return {};
}

inline std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return lines;
}

// What a document shows of `zel`: the command and the options of each line of a shell or text
// block that starts with `zel`, and of each inline code span that does.
struct ZelUse {
  std::string document;
  std::string command;
  std::vector<std::string> options;
};

inline std::vector<ZelUse> zel_uses(const Document& document) {
  static const std::regex line_use(R"(^\s*(?:\$\s+)?zel\s+([^|&;#]*))");
  static const std::regex span_use(R"(`zel ([^`]*)`)");
  std::vector<std::string> found;
  bool in_code = false;
  for (const std::string& line : lines_of(document.text)) {
    if (line.starts_with("```")) {
      const std::string language = line.substr(3);
      in_code = !in_code && (language == "sh" || language == "text" || language.empty());
      continue;
    }
    std::smatch match;
    if (in_code && std::regex_search(line, match, line_use))
      found.push_back(match[1].str());
  }
  const std::string text(document.text);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), span_use);
       it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());

  std::vector<ZelUse> uses;
  for (const std::string& words : found) {
    static const std::regex word(R"(\S+)");
    ZelUse use{document.name, {}, {}};
    for (auto it = std::sregex_iterator(words.begin(), words.end(), word);
         it != std::sregex_iterator(); ++it) {
      const std::string token = (*it)[0].str();
      if (use.command.empty())
        use.command = token;
      else if (token.starts_with("--"))
        use.options.push_back(token);
    }
    uses.push_back(std::move(use));
  }
  return uses;
}

} // namespace desktop::claude::skill_test
