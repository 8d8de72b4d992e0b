// brackenfold-desktop-mcp: the Model Context Protocol server through which Claude Code drives
// the running Brackenfold. Claude Code starts it with "--token-file <path>" (the plugin the
// program registers); it offers the program's remote commands as tools and runs them through
// the program's loopback remote-control API.
#include "platform/os_error.hpp"
#include "platform/process/standard_streams.hpp"
#include "programs/mcp/dispatcher.hpp"
#include "programs/mcp/stderr_log.hpp"
#include "programs/mcp/stdio_loop.hpp"
#include "programs/mcp/tool_bridge.hpp"
#include "programs/remote_client/remote_client.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr int kUsageStatus = 2;

} // namespace

int main(int argc, char** argv) {
  namespace rc = programs::remote_client;
  CLI::App app{"Model Context Protocol server (stdio) for the running Brackenfold: its remote "
               "commands as tools.",
               "brackenfold-desktop-mcp"};
  std::optional<std::string> token_file;
  std::optional<std::string> token;
  app.add_option("--token-file", token_file,
                 "File holding the Remote Control API token (Brackenfold writes "
                 "~/.brackenfold/remote-api-token for its Claude Code plugin)");
  app.add_option("--token", token,
                 "The Remote Control API token itself (else BRACKENFOLD_REMOTE_TOKEN, else the "
                 "token file)");
  app.set_version_flag("--version", std::string(BF_PROGRAM_VERSION));
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done); // --help and --version
  } catch (const CLI::ParseError& error) {
    // A wrong command line is status 2, as for the client and zel; the option library's own
    // codes say nothing to a script.
    std::fprintf(stderr,
                 "brackenfold-desktop-mcp: %s\nRun \"brackenfold-desktop-mcp --help\" for "
                 "its options.\n",
                 error.what());
    return kUsageStatus;
  }

  // A client that goes away while an answer is being written must not end the server with a
  // signal before its calls are wound up.
  platform::protect_standard_streams();

  programs::mcp::ToolBridge tools(
      rc::token_sources(token, token_file ? std::optional<std::filesystem::path>(*token_file)
                                          : std::nullopt),
      rc::api_port());
  programs::mcp::Dispatcher dispatcher(tools,
                                       {"brackenfold-desktop-mcp", std::string(BF_PROGRAM_VERSION)},
                                       programs::mcp::line_writer(stdout));
  programs::mcp::LineReader lines(programs::mcp::standard_input());
  if (auto served = programs::mcp::serve_lines(lines, dispatcher); !served) {
    programs::mcp::log_line("could not read standard input: " +
                            platform::os_error_text(served.error()));
    return 1;
  }
  return 0;
}
