// What a Houdini installer run leaves for the user to read: the last lines of its output and
// the message of a failed run.
#pragma once

#include <string>
#include <string_view>

namespace desktop::houdini {

// The date of the SideFX licence agreement that installs accept on the user's behalf.
inline constexpr std::string_view kSidefxCurrentEulaDate = "2021-10-13";

// The last `count` lines of `text` joined with "\n" ("\r\n" and "\n" both end a line; a final
// line end makes no empty last line); the empty text for a count of 0.
std::string tail_lines(std::string_view text, std::size_t count);

// "Houdini installer exited with code {}." followed by the last 30 lines of the installer's
// log; without a log, the last 30 lines of what the starting program printed, and for exit
// code 2 the hint that the installer fell back to asking questions (a stale licence date).
std::string installer_failure_message(int exit_code, std::string_view trimmed_log,
                                      std::string_view starter_stdout,
                                      std::string_view starter_stderr);

} // namespace desktop::houdini
