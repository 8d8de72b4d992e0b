// uv commands that need the package index (or a Python download): run as asked while the
// network answers, and when uv cannot reach it, run again with uv's `--offline` so that what
// its cache holds still serves.
#pragma once

#include "zel/core/python/uv_run.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

// Whether uv's standard error says that a host could not be reached at all: no connection,
// no name, a time-out, or a gateway answering for a host that is down. An index that answered
// (a missing package, a refusal) is not this.
bool uv_network_unreachable(std::string_view stderr_text);

// What an offline run's standard error names as absent from uv's cache, in order, each once.
std::vector<std::string> uncached_names(std::string_view stderr_text);

// `run_uv`; when uv could not reach the network, logs a warning and runs the same command
// again with "--offline". A failure of that run is `IndexUnreachable`, naming what the cache
// lacks as uv says it, else `what` when given. Any other failure is the first run's, unchanged.
std::expected<UvOutput, PythonError> run_uv_reaching_index(const std::vector<std::string>& args,
                                                           std::string_view what = {});

} // namespace zel::core
