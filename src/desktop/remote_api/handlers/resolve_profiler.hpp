// The profiler of a remote launch, given as a free name plus extra arguments: "nsys" or
// "nsight" and "vtune" in any letter case and with blanks around them pick the built-in
// profilers; any other text is the program of a custom wrapper, kept exactly as given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/launch/profiler.hpp"

namespace desktop::remote_api {

// None when no profiler was given; the extra arguments are then unused.
std::optional<launch::ProfilerSpec>
resolve_profiler(const std::optional<std::string>& profiler,
                 std::optional<std::vector<std::string>> extra_args);

} // namespace desktop::remote_api
