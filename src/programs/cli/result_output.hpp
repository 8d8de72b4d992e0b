// How a command's answer is shown: its JSON result on standard output, indented for a person
// on a terminal and as the program sent it (one line) for a pipe; a failure's message for
// standard error.
#pragma once

#include <string>
#include <string_view>

namespace programs::cli {

// The text to write for a result body, ending in a line end.
std::string result_text(std::string_view body, bool terminal);

// "launch_project failed: <message>", from an error body {"error":{"code","message",...}},
// with the error's details on a line of their own when it has any.
std::string failure_text(std::string_view command, std::string_view body);

} // namespace programs::cli
