// The program brackenfold-desktop-cli run as a person or a script runs it, against the remote
// API of an application with a project and a fake Houdini: its commands, typed options, help,
// output on a terminal and in a pipe, the token's sources and each exit status.
#include "cli_process.hpp"
#include "desktop/launch/houdini_launch/launch_fixture.hpp"

#include "desktop/commands/settings/settings.hpp"
#include "desktop/remote_api/remote_commands.hpp"
#include "desktop/remote_api/server.hpp"
#include "fakes/free_port.hpp"
#include "fakes/http_server.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/silent_listener.hpp"
#include "fakes/temp_home.hpp"
#include "programs/cli/command_schema.hpp"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <regex>

namespace cli_test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

enum Status { kDone = 0, kCommandFailed = 1, kUsage = 2, kNotRunning = 3, kTokenRefused = 4 };

class CliAgainstProgram : public launch_test::LaunchFixture {
protected:
  void SetUp() override {
    env.set("BF_REMOTE_API_PORT", std::to_string(port));
    env.set("BRACKENFOLD_REMOTE_TOKEN", std::nullopt);
    auto started = desktop::remote_api::remote_api_server(app.handle(), *runtime, port);
    ASSERT_TRUE(started.has_value()) << started.error();
    server = *started;
    token = *desktop::settings::get_or_create_remote_api_token();
    add_project("p1");
  }
  void TearDown() override {
    if (server)
      server->signal_shutdown();
  }

  std::map<std::string, std::string> with_token() const {
    return {{"BRACKENFOLD_REMOTE_TOKEN", token}};
  }
  CliRun run(const std::vector<std::string>& args, const std::string& input = "") {
    return run_piped(args, with_token(), input);
  }

  std::uint16_t port = fakes::free_loopback_port();
  std::shared_ptr<desktop::settings::RemoteApiServerHandle> server;
  std::string token;
};

const std::vector<std::string> kHythonArgs = {"run_hython",
                                              "--project-id",
                                              "p1",
                                              "--code",
                                              "import sys\nprint(sys.argv[1:])",
                                              "--args",
                                              "a",
                                              "--args",
                                              "b c",
                                              "--max_memory_mb",
                                              "0"};

TEST_F(CliAgainstProgram, RunsACommandWithTypedOptionsAndPrintsItsJson) {
  // Piped: the API's answer as it came, on one line.
  const CliRun piped = run(kHythonArgs);
  ASSERT_EQ(piped.code, kDone) << piped;
  EXPECT_EQ(piped.err, "");
  ASSERT_TRUE(piped.out.ends_with("}\n")) << piped;
  EXPECT_EQ(piped.out.find('\n'), piped.out.size() - 1) << piped;
  const Json result = Json::parse(piped.out);
  EXPECT_EQ(result["stdout"], "['a', 'b c']\n");
  EXPECT_EQ(result["exit_code"], 0);
  EXPECT_EQ(result.dump() + "\n", piped.out);

  // On a terminal: the same JSON, indented for a person.
  const CliRun shown = run_on_terminal(kHythonArgs, with_token());
  ASSERT_EQ(shown.code, kDone) << shown;
  EXPECT_TRUE(shown.out.starts_with("{\n  \"duration_ms\": ")) << shown;
  const Json on_terminal = Json::parse(shown.out);
  EXPECT_EQ(on_terminal["stdout"], "['a', 'b c']\n");
  EXPECT_EQ(on_terminal.dump(2) + "\n", shown.out);
}

TEST_F(CliAgainstProgram, TakesTheWholeArgumentObjectAsJsonOrFromStandardInput) {
  const std::string args = R"j({"project_id":"p1","code":"print(6*7)"})j";
  for (const auto& [words, input] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"run_hython", "--args-json", args}, ""},
           {{"run_hython", "--args-json", "-"}, args},
           // Named options go on top of the object.
           {{"run_hython", "--args-json", "-", "--code", "print(6*7)"},
            R"j({"project_id":"p1","code":"print(1)"})j"}}) {
    const CliRun ran = run(words, input);
    ASSERT_EQ(ran.code, kDone) << ran;
    EXPECT_EQ(Json::parse(ran.out)["stdout"], "42\n");
  }
}

TEST_F(CliAgainstProgram, ACommandsOwnFailureGoesToStandardErrorWithItsStatus) {
  const CliRun ran = run({"run_hython", "--project-id", "p1"});
  EXPECT_EQ(ran.code, kCommandFailed) << ran;
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "run_hython failed: run_hython: one of `code` or `script_path` is required\n");

  const CliRun missing = run({"sessions_kill", "--session-id", "nope"});
  EXPECT_EQ(missing.code, kCommandFailed) << missing;
  EXPECT_TRUE(missing.err.starts_with("sessions_kill failed: ")) << missing;
}

TEST_F(CliAgainstProgram, AUsageErrorSaysWhatWasWrongAndTheCommandsUsage) {
  struct Case {
    std::vector<std::string> words;
    std::string what;
    std::string usage;
  };
  const std::vector<Case> cases = {
      {{"launch_project"}, "missing --project-id", "Usage: brackenfold-desktop-cli launch_project"},
      {{"run_hython", "--project-id", "p1", "--timeout-secs", "soon"},
       "--timeout-secs wants a number",
       "Usage: brackenfold-desktop-cli run_hython"},
      {{"sessions_kill", "--session", "x"},
       "--session",
       "Usage: brackenfold-desktop-cli sessions_kill"},
      {{"set_autostart", "--enabled", "false"}, "false", "set_autostart --enabled[=false]"},
      {{"no_such_command"}, "there is no command \"no_such_command\"", "Usage: "},
      {{"--bogus", "get_projects"}, "--bogus", "Usage: "},
      {{"help", "no_such_command"}, "no_such_command", "Usage: "},
  };
  for (const Case& c : cases) {
    const CliRun ran = run(c.words);
    EXPECT_EQ(ran.code, kUsage) << ran;
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find(c.what), std::string::npos) << ran;
    EXPECT_NE(ran.err.find(c.usage), std::string::npos) << ran;
  }
}

TEST_F(CliAgainstProgram, ReadsHostileCommandLinesWithoutShowingTheToken) {
  // Words after "--" are no options, so the command has nothing to take them: the error names
  // them in the order typed, without the token among them.
  for (const auto& words :
       std::vector<std::vector<std::string>>{{"get_projects", "--", "--token", token, "x"},
                                             {"get_projects", "--", "--token=" + token, "x"},
                                             {"help", "get_projects", "--", "--token", token}}) {
    const CliRun ran = run(words);
    EXPECT_EQ(ran.code, kUsage) << ran;
    EXPECT_EQ(ran.err.find(token), std::string::npos) << ran;
    EXPECT_NE(ran.err.find("--token"), std::string::npos) << ran;
  }
  EXPECT_NE(run({"get_projects", "--", "a", "b"}).err.find("not expected: -- a b\n"),
            std::string::npos);

  // "--" before the command ends the client's own options.
  const CliRun ended = run({"--token", token, "--", "sessions_list"});
  EXPECT_EQ(ended.code, kDone) << ended;
  EXPECT_EQ(ended.out, "[]\n");

  // Text that is not UTF-8 cannot travel in JSON: refused rather than sent changed.
  const CliRun bytes = run({"launch_project", "--project-id", "p\xff-1"});
  EXPECT_EQ(bytes.code, kUsage) << bytes;
  EXPECT_NE(bytes.err.find("--project-id wants UTF-8 text"), std::string::npos) << bytes;
}

TEST_F(CliAgainstProgram, AResultThatCannotBeWrittenIsNoSuccess) {
  // A full disk: the result is lost, and the status and standard error say so.
  platform::SpawnOptions options;
  options.program = BF_CLI_PROGRAM;
  options.args = {"get_projects"};
  options.extra_env = with_token();
  options.out = platform::Stdio::file("/dev/full");
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  ASSERT_TRUE(child);
  const auto full = platform::wait_with_output(*child);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status.code, kCommandFailed);
  EXPECT_EQ(full->err,
            "brackenfold-desktop-cli: could not write to standard output: No space left on "
            "device\n");

  // A reader that went away chose not to read: no noise, but no success either.
  const CliRun gone = run_into_closed_pipe({"get_projects"}, with_token());
  EXPECT_EQ(gone.code, kCommandFailed) << gone;
  EXPECT_EQ(gone.err, "");
}

TEST_F(CliAgainstProgram, FindsTheTokenWhereTheApiSaysAndNamesWhereItIsWhenThereIsNone) {
  const CliRun none = run_piped({"sessions_list"});
  EXPECT_EQ(none.code, kTokenRefused) << none;
  EXPECT_NE(none.err.find("Settings → General → \"Remote Control API\" → \"Copy token\""),
            std::string::npos)
      << none;
  EXPECT_NE(none.err.find("--token-file"), std::string::npos);
  EXPECT_NE(none.err.find("BRACKENFOLD_REMOTE_TOKEN"), std::string::npos);

  const CliRun refused = run_piped({"sessions_list"}, {{"BRACKENFOLD_REMOTE_TOKEN", "stale"}});
  EXPECT_EQ(refused.code, kTokenRefused) << refused;
  EXPECT_NE(refused.err.find("refused the token from BRACKENFOLD_REMOTE_TOKEN"), std::string::npos)
      << refused;
  EXPECT_NE(refused.err.find("bearer token rejected"), std::string::npos) << refused;

  const fs::path file = home.path() / "token.txt";
  std::ofstream(file) << token << "\n";
  const std::map<std::string, std::string> stale{{"BRACKENFOLD_REMOTE_TOKEN", "stale"}};
  for (const auto& words :
       std::vector<std::vector<std::string>>{{"--token", token, "sessions_list"},
                                             {"sessions_list", "--token", token},
                                             {"sessions_list", "--token-file", file.string()}}) {
    const CliRun ran = run_piped(words, stale);
    EXPECT_EQ(ran.code, kDone) << ran;
    EXPECT_EQ(ran.out, "[]\n");
  }

  // The token file the application keeps for its Claude Code plugin.
  fs::create_directories(home.path() / ".brackenfold");
  std::ofstream(home.path() / ".brackenfold" / "remote-api-token") << token;
  const CliRun kept = run_piped({"sessions_list"});
  EXPECT_EQ(kept.code, kDone) << kept;
}

// Options and files no person would give, and one a script might: each ends in its status with
// a sentence, within the few seconds a token file is given, never with a signal or a hang.
TEST_F(CliAgainstProgram, HostileOptionsAndTokenSourcesEndInAStatusNotASignalOrAWait) {
  const fs::path fifo = home.path() / "token-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> words;
    std::string input;
    int code;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"get_projects", "--args", R"({"x":1e400})", "--token", token},
       "",
       kUsage,
       "--args wants the arguments as one JSON object, such as {\"project_id\":\"...\"}: "
       "[json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {{"get_projects", "--args", "-", "--token", token},
       R"({"x":[-1e400]})",
       kUsage,
       "number overflow parsing '-1e400'"},
      {{"sessions_list", "--token-file", fifo.string()},
       "",
       kTokenRefused,
       fifo.string() + ": nothing came from it within 3 seconds"},
      {{"sessions_list", "--token-file", "/dev/zero"},
       "",
       kTokenRefused,
       "/dev/zero: it holds more than a token could be"},
      // A token piped in still counts.
      {{"sessions_list", "--token-file", "/dev/stdin"}, token + "\n", kDone, ""},
  };
  // A token file named on the command line goes before the variable.
  for (const Case& c : cases) {
    const CliRun ran = run_piped(c.words, {{"BRACKENFOLD_REMOTE_TOKEN", "stale"}}, c.input);
    EXPECT_EQ(ran.code, c.code) << ran;
    EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran;
  }

  // Arguments read from a standard input without end stop at what one request can carry.
  platform::SpawnOptions options;
  options.program = BF_CLI_PROGRAM;
  options.args = {"get_projects", "--args", "-"};
  options.extra_env = with_token();
  options.in = platform::Stdio::file("/dev/zero");
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  ASSERT_TRUE(child);
  const auto endless = platform::wait_with_output(*child);
  ASSERT_TRUE(endless);
  EXPECT_EQ(endless->status.code, kUsage) << endless->err;
  EXPECT_NE(endless->err.find("more than the 4 MiB"), std::string::npos) << endless->err;
}

// The help is there whatever state the program is in; without the command list it says why.
TEST_F(CliAgainstProgram, TheHelpExitsZeroAndSaysWhyTheCommandListIsMissing) {
  auto stopped = with_token();
  const fakes::RefusingPort nobody;
  stopped["BF_REMOTE_API_PORT"] = nobody.text();
  const CliRun alone = run_piped({"--help"}, stopped);
  EXPECT_EQ(alone.code, kDone) << alone;
  EXPECT_NE(alone.out.find("start Brackenfold to see it"), std::string::npos) << alone;

  // Running, with no token anywhere: the help names the file the token is kept in.
  const CliRun tokenless = run_piped({"--help"});
  EXPECT_EQ(tokenless.code, kDone) << tokenless;
  EXPECT_EQ(tokenless.out.find("start Brackenfold to see it"), std::string::npos) << tokenless;
  EXPECT_NE(tokenless.out.find("no Remote Control API token"), std::string::npos) << tokenless;
  EXPECT_NE(tokenless.out.find((home.path() / ".brackenfold" / "remote-api-token").string()),
            std::string::npos)
      << tokenless;
  EXPECT_EQ(run_piped({"help"}).code, kDone);
}

TEST_F(CliAgainstProgram, SaysWhenTheProgramIsNotRunning) {
  auto env_now = with_token();
  const fakes::RefusingPort nobody;
  env_now["BF_REMOTE_API_PORT"] = nobody.text();
  for (const auto& words :
       std::vector<std::vector<std::string>>{{"get_projects"}, {"help", "get_projects"}}) {
    const CliRun ran = run_piped(words, env_now);
    EXPECT_EQ(ran.code, kNotRunning) << ran;
    EXPECT_NE(ran.err.find("Brackenfold is not running"), std::string::npos) << ran;
  }
}

TEST_F(CliAgainstProgram, ItsHelpListsThePrograms46CommandsAndEachCommandsArguments) {
  const CliRun help = run({"--help"});
  ASSERT_EQ(help.code, kDone) << help;
  EXPECT_EQ(run({}).out, help.out);
  for (const auto& command : desktop::remote_api::remote_commands())
    EXPECT_NE(help.out.find(std::string(command.name)), std::string::npos) << command.name;

  // Every command's help gives its description and an option for each of its arguments.
  for (const auto& command : desktop::remote_api::remote_commands()) {
    const CliRun shown = run({"help", std::string(command.name)});
    ASSERT_EQ(shown.code, kDone) << shown;
    EXPECT_NE(shown.out.find(std::string(command.description.substr(0, 40))), std::string::npos)
        << shown;
    for (const auto& param : command.params)
      EXPECT_NE(shown.out.find("--" + programs::cli::kebab_name(param.name)), std::string::npos)
          << command.name << " " << param.name;
  }
  const CliRun after = run({"launch_project", "--help"});
  EXPECT_EQ(after.code, kDone);
  EXPECT_EQ(after.out, run({"help", "launch_project"}).out);
}

TEST_F(CliAgainstProgram, BashCompletesCommandAndArgumentNames) {
  const CliRun script = run({"completion", "bash"});
  ASSERT_EQ(script.code, kDone) << script;
  const fs::path script_file = home.path() / "completion.bash";
  std::ofstream(script_file) << script.out;
  // Completes as bash would, with the program's folder on PATH as an installed client has it.
  const auto complete = [&](const std::string& words, int current) {
    platform::SpawnOptions options;
    options.program = "bash";
    options.args = {"-c",
                    "source \"$1\"; COMP_WORDS=(" + words +
                        "); COMP_CWORD=" + std::to_string(current) +
                        "; _brackenfold_desktop_cli; printf '%s\\n' \"${COMPREPLY[@]}\"",
                    "bash", script_file.string()};
    options.extra_env = with_token();
    options.extra_env["PATH"] =
        fs::path(BF_CLI_PROGRAM).parent_path().string() + ":" + std::getenv("PATH");
    options.out = platform::Stdio::pipe();
    options.err = platform::Stdio::pipe();
    auto child = platform::spawn(options);
    EXPECT_TRUE(child.has_value());
    auto output = platform::wait_with_output(*child);
    return output ? output->out : std::string();
  };
  EXPECT_EQ(complete("brackenfold-desktop-cli launch_p", 1), "launch_project\n");
  EXPECT_EQ(complete("brackenfold-desktop-cli help sessions_k", 2), "sessions_kill\n");
  EXPECT_EQ(complete("brackenfold-desktop-cli launch_project --pro", 2),
            "--project-id\n--profiler\n--profiler-args\n");
}

// Another program on the API's port: a web server is told apart from Brackenfold (status 3,
// as for a program that does not run), and answers nested past any stack are read without
// running it out.
TEST(CliAgainstAStranger, AnotherProgramOnThePortAndAnswersNestedPastAnyStack) {
  // Made before the server, whose threads read it, so that it outlives them.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  fakes::HttpServer web;
  // Answers change through the server's own routes, which its threads read under its lock.
  web.route("/v1/manifest",
            fakes::ScriptedAnswer{
                200, R"({"commands":[{"name":"get_projects","description":"List.",)"
                     R"("input_schema":{"type":"object","properties":{},"required":[]}},)"
                     R"({"name":"fail","description":"Fails.",)"
                     R"("input_schema":{"type":"object","properties":{},"required":[]}}]})"});
  web.route("/v1/invoke", [&](const fakes::LoggedRequest& request) {
    if (Json::parse(request.body)["command"] == "fail")
      return fakes::ScriptedAnswer{400, R"({"error":{"code":"x","message":"it failed","details":)" +
                                            deep + "}}"};
    return fakes::ScriptedAnswer{200, deep};
  });
  web.route("/v1/commands", [](const fakes::LoggedRequest&) {
    return fakes::ScriptedAnswer{200, "<html>a web page</html>", "text/html"};
  });
  const std::map<std::string, std::string> env{{"BF_REMOTE_API_PORT", std::to_string(web.port())},
                                               {"BRACKENFOLD_REMOTE_TOKEN", "secret"}};

  const CliRun result = run_on_terminal({"get_projects"}, env);
  EXPECT_EQ(result.code, kDone) << result.out.substr(0, 200);
  EXPECT_EQ(result.out, deep + "\n");
  const CliRun failure = run_piped({"fail"}, env);
  EXPECT_EQ(failure.code, kCommandFailed) << failure.err.substr(0, 200);
  EXPECT_TRUE(failure.err.starts_with("fail failed: ")) << failure.err.substr(0, 200);

  web.route("/v1/manifest", fakes::ScriptedAnswer{200, R"({"commands":)" + deep + "}"});
  const CliRun nested = run_piped({"get_projects"}, env);
  EXPECT_EQ(nested.code, kCommandFailed) << nested;

  web.route("/v1/manifest", [](const fakes::LoggedRequest&) {
    return fakes::ScriptedAnswer{404, "<html>not here</html>", "text/html"};
  });
  const CliRun stranger = run_piped({"get_projects"}, env);
  EXPECT_EQ(stranger.code, kNotRunning) << stranger;
  EXPECT_NE(stranger.err.find("Something other than Brackenfold answers"), std::string::npos)
      << stranger;
  // JSON is no sign of Brackenfold: its refusals have their own shape.
  for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
           {404, R"({"message":"Not Found"})"}, {401, R"({"message":"Unauthorized"})"}}) {
    web.route("/v1/manifest", [status, body](const fakes::LoggedRequest&) {
      return fakes::ScriptedAnswer{status, body};
    });
    const CliRun json = run_piped({"get_projects"}, env);
    EXPECT_EQ(json.code, kNotRunning) << json;
    EXPECT_NE(json.err.find("Something other than Brackenfold answers on 127.0.0.1:" +
                            std::to_string(web.port()) + " (it answered HTTP " +
                            std::to_string(status)),
              std::string::npos)
        << json;
  }
  // Its help still comes, with the word of what holds the port.
  const CliRun help = run_piped({"--help"}, env);
  EXPECT_EQ(help.code, kDone) << help;
  EXPECT_NE(help.out.find("Something other than Brackenfold answers"), std::string::npos) << help;
}

TEST(CliProgram, TellsItsVersionWithoutTheProgram) {
  const CliRun version = run_piped({"--version"});
  EXPECT_EQ(version.code, kDone) << version;
  EXPECT_TRUE(std::regex_match(version.out,
                               std::regex("brackenfold-desktop-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version;
}

// Something that takes the connection and never answers: the command list is given up on in
// its time, with a word of what holds the port (a command itself has no time limit).
TEST(CliAgainstAStranger, APeerThatNeverAnswersIsGivenUpOnWithAWord) {
  fakes::SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  const std::map<std::string, std::string> env{
      {"BF_REMOTE_API_PORT", std::to_string(silent.port())}, {"BRACKENFOLD_REMOTE_TOKEN", "x"}};
  const CliRun ran = run_piped({"get_projects"}, env);
  EXPECT_EQ(ran.code, kNotRunning) << ran;
  EXPECT_NE(ran.err.find("took the connection but has not answered in 10 s"), std::string::npos)
      << ran;
}

// With no token to send, the client still asks the port first: what holds it, when it is not
// Brackenfold, is named as it is with a token (status 3), since no token would help.
TEST(CliAgainstAStranger, WithoutATokenWhatHoldsThePortIsNamedAsWithOne) {
  const fakes::TempHome home; // holds no token file
  const fakes::ScopedEnv no_variable("BRACKENFOLD_REMOTE_TOKEN", std::nullopt);
  fakes::HttpServer json;
  fakes::HttpServer web;
  for (const std::string path : {"/v1/commands", "/v1/manifest"}) {
    json.route(path, fakes::ScriptedAnswer{401, R"({"message":"Unauthorized"})"});
    web.route(path, fakes::ScriptedAnswer{404, "<html>not here</html>", "text/html"});
  }
  const fakes::SilentListener silent;
  const fakes::FullListener full;
  ASSERT_NE(silent.port(), 0);
  ASSERT_NE(full.port(), 0);
  const auto on = [](int port) { return "127.0.0.1:" + std::to_string(port); };
  struct Case {
    int port;
    std::string said;
    // Also with a token: the with-token run of a silent peer has its own test.
    bool with_token;
  };
  const std::vector<Case> cases = {
      {json.port(),
       "Something other than Brackenfold answers on " + on(json.port()) +
           " (it answered HTTP 401 Unauthorized): another program holds the port",
       false},
      {web.port(),
       "Something other than Brackenfold answers on " + on(web.port()) +
           " (it answered HTTP 404 Not Found)",
       false},
      {silent.port(),
       "Something on " + on(silent.port()) + " took the connection but has not answered in 10 s",
       false},
      {full.port(),
       "Something on " + on(full.port()) +
           " listens but has not taken the connection in 10 s, where Brackenfold takes it at "
           "once: another program holds the port of Brackenfold's Remote Control API",
       true},
  };
  for (const Case& c : cases) {
    std::vector<std::map<std::string, std::string>> envs = {
        {{"BF_REMOTE_API_PORT", std::to_string(c.port)}}};
    if (c.with_token)
      envs.push_back(
          {{"BF_REMOTE_API_PORT", std::to_string(c.port)}, {"BRACKENFOLD_REMOTE_TOKEN", "x"}});
    for (const auto& env : envs) {
      const CliRun ran = run_piped({"get_projects"}, env);
      EXPECT_EQ(ran.code, kNotRunning) << ran;
      EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran;
      EXPECT_EQ(ran.err.find("no Remote Control API token"), std::string::npos) << ran;
    }
  }
  // The help says the same of the port, rather than asking for a token.
  const CliRun help = run_piped({"--help"}, {{"BF_REMOTE_API_PORT", std::to_string(json.port())}});
  EXPECT_EQ(help.code, kDone) << help;
  EXPECT_NE(help.out.find("Something other than Brackenfold answers"), std::string::npos) << help;
  EXPECT_EQ(help.out.find("no Remote Control API token"), std::string::npos) << help;
}

} // namespace
} // namespace cli_test
