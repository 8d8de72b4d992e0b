// The program's own standard streams, made safe to write whatever the launcher did with them.
#pragma once

namespace platform {

// Called first thing at start. A write into a pipe whose reader is gone then fails with an
// error instead of ending the process (the program logs to standard output, which may be
// such a pipe), and a standard stream the launcher left closed is opened on the null device,
// so that no file opened later takes its number and receives what is meant for the stream.
void protect_standard_streams();

} // namespace platform
