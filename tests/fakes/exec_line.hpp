// A program's command line and environment (this process's, with some variables set on top),
// made before a fork so that only exec-safe calls follow it in the child.
#pragma once

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace fakes {

struct ExecLine {
  ExecLine(const std::string& program, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env) {
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text(*entry);
      const auto eq = text.find('=');
      variables[text.substr(0, eq)] = eq == std::string::npos ? "" : text.substr(eq + 1);
    }
    for (const auto& [name, value] : env)
      variables[name] = value;
    for (const auto& [name, value] : variables)
      env_texts.push_back(name + "=" + value);
    for (auto& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto& text : env_texts)
      envp.push_back(text.data());
    envp.push_back(nullptr);
  }
  ExecLine(const ExecLine&) = delete;
  ExecLine& operator=(const ExecLine&) = delete;

  [[noreturn]] void exec() {
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }

  std::vector<std::string> words;
  std::vector<std::string> env_texts;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

} // namespace fakes
