// The stdio transport: messages are read from standard input one line at a time and answers
// written to standard output one line each, whole, from whichever thread has one.
#pragma once

#include "programs/mcp/dispatcher.hpp"
#include "programs/mcp/line_reader.hpp"

#include <cstdio>
#include <expected>
#include <system_error>

namespace programs::mcp {

// Writes each line to `out` with its line end and flushes it; lines from several threads
// never mix.
LineWriter line_writer(std::FILE* out);

// The program's standard input, read as it comes.
ByteSource standard_input();

// Hands every line of `lines` to the dispatcher until the client closes its side, then winds
// up the calls still running. A line past the reader's bound is answered with an error that
// names the bound, and the lines after it are read on. A read that fails ends the serving too,
// with its error: the client did not close anything, so it is no end of input.
std::expected<void, std::error_code> serve_lines(LineReader& lines, Dispatcher& dispatcher);

} // namespace programs::mcp
