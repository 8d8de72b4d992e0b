#include "programs/cli/command_line.hpp"
#include "programs/cli/help_text.hpp"

#include <gtest/gtest.h>

namespace programs::cli {
namespace {

using Json = nlohmann::json;

// Entries shaped as the remote API's manifest writes them: properties by name, "required" in
// the table's order.
const Json kManifest = Json::parse(R"({"commands":[
  {"name":"get_projects","description":"List projects.","input_schema":{"additionalProperties":false,"properties":{},"required":[],"type":"object"}},
  {"name":"launch_project","description":"Launch a project.","input_schema":{"additionalProperties":false,"properties":{"profiler":{"type":"string"},"profiler_args":{"items":{"type":"string"},"type":"array"},"project_id":{"type":"string"},"use_dev_overrides":{"type":"boolean"}},"required":["project_id"],"type":"object"}},
  {"name":"run_hython","description":"Run hython.","input_schema":{"additionalProperties":false,"properties":{"args":{"items":{"type":"string"},"type":"array"},"code":{"type":"string"},"max_memory_mb":{"type":"number"},"project_id":{"type":"string"},"timeout_secs":{"type":"number"}},"required":["project_id"],"type":"object"}},
  {"name":"sessions_bridge_call","description":"Call the bridge.","input_schema":{"additionalProperties":false,"properties":{"method":{"type":"string"},"params":{"additionalProperties":true,"description":"Request payload (command-specific shape).","type":"object"},"session_id":{"type":"string"}},"required":["session_id","method"],"type":"object"}}
]})");

const CommandCatalogue& catalogue() {
  static const CommandCatalogue read = *read_catalogue(kManifest);
  return read;
}

std::expected<CommandLine, UsageError>
read(const std::string& name, const std::vector<std::string>& words, std::string input = "") {
  return read_command_line(*catalogue().find(name), words,
                           [input]() -> std::expected<std::string, std::string> { return input; });
}

TEST(CommandSchema, ReadsRequiredArgumentsFirstThenTheOthersByName) {
  const CommandSchema* call = catalogue().find("sessions_bridge_call");
  ASSERT_NE(call, nullptr);
  std::vector<std::string> names;
  for (const auto& argument : call->arguments)
    names.push_back(argument.name);
  EXPECT_EQ(names, (std::vector<std::string>{"session_id", "method", "params"}));
  EXPECT_EQ(call->arguments[2].kind, ArgumentKind::Object);
  EXPECT_EQ(catalogue().find("launch_project")->find_argument("profiler_args")->kind,
            ArgumentKind::StringList);
  EXPECT_FALSE(read_catalogue(Json::parse(R"({"commands":[{"name":"x"}]})")));
  EXPECT_FALSE(read_catalogue(Json::parse(R"([])")));
}

TEST(CommandLine, TypesEachArgumentByItsSchema) {
  struct Case {
    std::string command;
    std::vector<std::string> words;
    Json args;
  };
  const std::vector<Case> cases = {
      {"get_projects", {}, Json::object()},
      {"launch_project", {"--project-id", "p1"}, {{"project_id", "p1"}}},
      {"launch_project",
       {"--project_id=p1", "--use-dev-overrides"},
       {{"project_id", "p1"}, {"use_dev_overrides", true}}},
      {"launch_project",
       {"--project-id", "p1", "--use_dev_overrides=false"},
       {{"project_id", "p1"}, {"use_dev_overrides", false}}},
      {"launch_project",
       {"--project-id", "p1", "--profiler-args", "--trace=cuda", "--profiler-args", "-x"},
       {{"project_id", "p1"}, {"profiler_args", {"--trace=cuda", "-x"}}}},
      {"run_hython",
       {"--project-id", "p", "--timeout-secs", "30", "--max-memory-mb", "0.5"},
       {{"project_id", "p"}, {"timeout_secs", 30}, {"max_memory_mb", 0.5}}},
      // run_hython has an argument named `args`: the whole object goes by --args-json there.
      {"run_hython",
       {"--project-id", "p", "--args", "a", "--args", "b"},
       {{"project_id", "p"}, {"args", {"a", "b"}}}},
      {"run_hython",
       {"--args-json", R"j({"project_id":"q","code":"print(1)"})j"},
       {{"project_id", "q"}, {"code", "print(1)"}}},
      {"sessions_bridge_call",
       {"--session-id", "s", "--method", "admin.ping", "--params", R"({"a":[1]})"},
       {{"session_id", "s"}, {"method", "admin.ping"}, {"params", {{"a", {1}}}}}},
      // Named options go on top of the whole object.
      {"sessions_bridge_call",
       {"--args", R"({"session_id":"s","method":"m"})", "--method", "n"},
       {{"session_id", "s"}, {"method", "n"}}},
  };
  for (const Case& c : cases) {
    auto line = read(c.command, c.words);
    ASSERT_TRUE(line) << c.command << ": " << line.error().message();
    EXPECT_EQ(line->args, c.args) << c.command;
  }
  // The integer stays an integer: the program reads timeout_secs as an unsigned whole number.
  EXPECT_TRUE(read("run_hython", {"--project-id", "p", "--timeout-secs", "30"})
                  ->args["timeout_secs"]
                  .is_number_integer());
}

TEST(CommandLine, ReadsTheWholeObjectFromStandardInput) {
  auto line = read("launch_project", {"--args", "-"}, R"({"project_id":"from-stdin"})");
  ASSERT_TRUE(line) << line.error().message();
  EXPECT_EQ(line->args, Json({{"project_id", "from-stdin"}}));
}

TEST(CommandLine, TakesTheTokenOptionsAndHelpAmongTheArguments) {
  auto line = read("launch_project", {"--project-id", "p", "--token", "t", "--token-file", "f"});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->token.token, "t");
  EXPECT_EQ(line->token.token_file, "f");
  EXPECT_EQ(line->args, Json({{"project_id", "p"}}));
  EXPECT_TRUE(read("launch_project", {"--help"})->help);
}

TEST(CommandLine, SaysWhatIsWrong) {
  struct Case {
    std::string command;
    std::vector<std::string> words;
    std::string error_part;
  };
  const std::vector<Case> cases = {
      {"launch_project", {}, "missing --project-id"},
      {"launch_project", {"--project-id", "p", "--no-such"}, "--no-such"},
      {"launch_project", {"--project-id", "p", "stray"}, "stray"},
      {"launch_project", {"--project-id", "p", "--project-id", "q"}, "--project-id"},
      {"launch_project", {"--project-id", "p", "--use-dev-overrides=maybe"}, "--use-dev"},
      {"run_hython",
       {"--project-id", "p", "--timeout-secs", "soon"},
       "--timeout-secs wants a number"},
      {"run_hython", {"--project-id", "p", "--timeout-secs", " 3"}, "wants a number"},
      {"sessions_bridge_call",
       {"--session-id", "s", "--method", "m", "--params", "[1]"},
       "--params wants a JSON object"},
      {"sessions_bridge_call", {"--session-id", "s", "--method", "m", "--params", "{"}, "--params"},
      {"launch_project", {"--args", "[1]"}, "one JSON object"},
      {"launch_project", {"--args", "{\"project_id\":null}"}, "missing --project-id"},
      // Nested past any argument: writing it out would run the stack out.
      {"launch_project",
       {"--args", "{\"a\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}"},
       "--args nests deeper than 512 levels"},
      {"sessions_bridge_call",
       {"--session-id", "s", "--method", "m", "--params",
        "{\"a\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}"},
       "--params nests deeper"},
      // A number no double holds, wherever it stands, is a usage error like any other text
      // that is not JSON, with the JSON reader's reason.
      {"launch_project",
       {"--args", R"({"x":1e400})"},
       "--args wants the arguments as one JSON object, such as {\"project_id\":\"...\"}: "
       "[json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {"launch_project", {"--args", R"({"x":[-1e400]})"}, "number overflow parsing '-1e400'"},
      {"launch_project", {"--args", "{"}, "--args wants the arguments as one JSON object"},
      {"launch_project", {"--args", "{"}, "parse error at line 1, column 2"},
      {"sessions_bridge_call",
       {"--session-id", "s", "--method", "m", "--params", R"({"x":1e400})"},
       "--params wants an object in JSON, not: {\"x\":1e400} ([json.exception.out_of_range.406] "
       "number overflow parsing '1e400')"},
      {"run_hython", {"--project-id", "p", "--timeout-secs", "1e400"}, "wants a number"},
  };
  for (const Case& c : cases) {
    auto line = read(c.command, c.words);
    ASSERT_FALSE(line) << c.command << " " << testing::PrintToString(c.words);
    EXPECT_NE(line.error().message().find(c.error_part), std::string::npos)
        << line.error().message();
  }
}

TEST(HelpText, ShowsEachArgumentAsTheCommandLineTakesIt) {
  const std::string usage = command_usage(*catalogue().find("launch_project"));
  EXPECT_EQ(usage,
            "Usage: brackenfold-desktop-cli launch_project --project-id TEXT [--profiler "
            "TEXT] [--profiler-args TEXT] ... [--use-dev-overrides[=false]] [--args JSON|-]");
  EXPECT_NE(command_usage(*catalogue().find("run_hython")).find("[--args-json JSON|-]"),
            std::string::npos);
  const std::string help = command_help(*catalogue().find("get_projects"));
  EXPECT_NE(help.find("List projects."), std::string::npos);
  EXPECT_NE(help.find("no arguments"), std::string::npos);
  EXPECT_EQ(wrapped("aaa bbb ccc", 7, "  "), "  aaa\n  bbb\n  ccc\n");
}

} // namespace
} // namespace programs::cli
