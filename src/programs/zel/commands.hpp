// zel's commands, each run to its exit status: what the command line parsed goes in, the
// results are printed, every failure is one line on standard error.
#pragma once

#include <optional>
#include <string>

namespace zel_cli {

// The program's version, as `zel --version` shows it and the lock file records it.
std::string zel_version();

int run_init(const std::string& folder);
int run_check(const std::string& folder);
int run_install(const std::string& folder, bool locked);
int run_build(const std::string& folder, const std::string& profile);
int run_pack(const std::string& folder, const std::optional<std::string>& profile,
             const std::optional<std::string>& out);
int run_search(const std::string& text);
int run_info(const std::string& name);

} // namespace zel_cli
