// Whether the program's own standard streams are a terminal, for programs that write for a
// person there and for other programs in a pipe.
#pragma once

namespace platform {

bool standard_output_is_terminal();

} // namespace platform
