// The stdio transport: messages are read from standard input one line at a time and answers
// written to standard output one line each, whole, from whichever thread has one.
#pragma once

#include "programs/mcp/dispatcher.hpp"

#include <cstdio>
#include <istream>

namespace programs::mcp {

// Writes each line to `out` with its line end and flushes it; lines from several threads
// never mix.
LineWriter line_writer(std::FILE* out);

// Hands every line of `in` to the dispatcher until the client closes it, then winds up the
// calls still running.
void serve_lines(std::istream& in, Dispatcher& dispatcher);

} // namespace programs::mcp
