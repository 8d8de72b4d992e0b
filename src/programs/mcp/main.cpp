// brackenfold-desktop-mcp: the Model Context Protocol server through which Claude Code drives
// the running Brackenfold. Claude Code starts it with "--token-file <path>" (the plugin the
// program registers); it offers the program's remote commands as tools and runs them through
// the program's loopback remote-control API.
#include "platform/process/standard_streams.hpp"
#include "programs/mcp/dispatcher.hpp"
#include "programs/mcp/stdio_loop.hpp"
#include "programs/mcp/tool_bridge.hpp"
#include "programs/remote_client/remote_client.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <string>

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
  CLI11_PARSE(app, argc, argv);

  // A client that goes away while an answer is being written must not end the server with a
  // signal before its calls are wound up.
  platform::protect_standard_streams();
  std::ios::sync_with_stdio(false);

  programs::mcp::ToolBridge tools(
      rc::token_sources(token, token_file ? std::optional<std::filesystem::path>(*token_file)
                                          : std::nullopt),
      rc::api_port());
  programs::mcp::Dispatcher dispatcher(tools,
                                       {"brackenfold-desktop-mcp", std::string(BF_PROGRAM_VERSION)},
                                       programs::mcp::line_writer(stdout));
  programs::mcp::serve_lines(std::cin, dispatcher);
  return 0;
}
