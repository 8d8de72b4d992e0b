// Feeds each input to the client's reading of a command's words, against a manifest with every
// kind of argument: as the words themselves (split at NUL bytes), and as the JSON text of the
// whole argument object, of an object argument, of a value argument and of a number. Whatever
// comes in, the reading gives arguments the API can take or a usage error that says something.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/cli/command_line.hpp"

namespace {

using Json = nlohmann::json;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

const programs::cli::CommandSchema& command() {
  static const programs::cli::CommandCatalogue catalogue = *programs::cli::read_catalogue(
      Json::parse(R"({"commands":[{"name":"every_kind","description":"Takes every kind.",
        "input_schema":{"type":"object","required":["id"],"properties":{
          "id":{"type":"string"},"count":{"type":"number"},"on":{"type":"boolean"},
          "names":{"type":"array","items":{"type":"string"}},
          "params":{"type":"object"},"value":{}}}}]})"));
  return *catalogue.find("every_kind");
}

void read(const std::vector<std::string>& words, const std::string& input) {
  auto line = programs::cli::read_command_line(
      command(), words, [&]() -> std::expected<std::string, std::string> { return input; });
  if (!line) {
    check(!line.error().message().empty(), "a usage error says something");
    return;
  }
  check(line->args.is_object(), "the arguments are an object");
  // What is sent must write out: nothing nested past what the stack can take.
  (void)line->args.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t end; (end = input.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(input.substr(start, end - start));
  words.push_back(input.substr(start));
  read(words, input);
  read({"--id", "x", "--args", input}, input);
  read({"--id", "x", "--args", "-"}, input);
  read({"--id", "x", "--params", input}, input);
  read({"--id", "x", "--value", input}, input);
  read({"--id", "x", "--count", input}, input);
  return 0;
}
