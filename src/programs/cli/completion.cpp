#include "programs/cli/completion.hpp"

#include "programs/cli/command_line.hpp"
#include "programs/cli/help_text.hpp"

namespace programs::cli {

std::string bash_completion_script() {
  const std::string name(kClientName);
  return "# Bash completion of " + name + ": source it, for example from ~/.bashrc:\n" +
         "#   source <(" + name + " completion bash)\n" + R"script(_brackenfold_desktop_cli() {
  local cur="${COMP_WORDS[COMP_CWORD]}" words
  if ((COMP_CWORD == 1)) || { ((COMP_CWORD == 2)) && [[ "${COMP_WORDS[1]}" == help ]]; }; then
    words="$("${COMP_WORDS[0]}" completion words 2>/dev/null)"
  elif [[ "${COMP_WORDS[1]}" == completion ]]; then
    words=bash
  else
    words="$("${COMP_WORDS[0]}" completion words "${COMP_WORDS[1]}" 2>/dev/null)"
  fi
  COMPREPLY=($(compgen -W "$words" -- "$cur"))
}
)script" +
         "complete -o default -F _brackenfold_desktop_cli " + name + "\n";
}

std::vector<std::string> completion_words(const CommandCatalogue& catalogue,
                                          const std::string* command) {
  std::vector<std::string> words;
  if (command == nullptr) {
    for (const CommandSchema& schema : catalogue.commands)
      words.push_back(schema.name);
    words.insert(words.end(), {"help", "completion", "--help", "--token", "--token-file"});
    return words;
  }
  const CommandSchema* schema = catalogue.find(*command);
  if (schema == nullptr)
    return words;
  for (const ArgumentSchema& argument : schema->arguments)
    words.push_back("--" + kebab_name(argument.name));
  words.insert(words.end(), {whole_arguments_option(*schema), "--token", "--token-file", "--help"});
  return words;
}

} // namespace programs::cli
