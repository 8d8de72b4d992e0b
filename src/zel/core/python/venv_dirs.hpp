// Where the package manager keeps its virtual environments, and the folders inside one, laid
// out as the host does it: `Scripts/python.exe` and `Lib/site-packages` on Windows, `bin/python`
// and `lib/pythonX.Y/site-packages` here.
#pragma once

#include "platform/host.hpp"
#include "zel/core/error/python_error.hpp"

#include <expected>
#include <filesystem>

namespace zel::core {

// `<zel home>/venvs`.
std::expected<std::filesystem::path, PythonError> venvs_root_dir();

// On hosts whose layout names the Python version, the first `python*` folder of `lib` (by
// name) is taken; without one the version part is left out.
std::filesystem::path venv_site_packages_dir(const std::filesystem::path& venv);

// The folder that goes in front of `PATH`: `Scripts` or `bin`.
std::filesystem::path venv_scripts_dir(const std::filesystem::path& venv,
                                       const platform::HostFacts& host = platform::host());

std::filesystem::path venv_python_exe(const std::filesystem::path& venv,
                                      const platform::HostFacts& host = platform::host());

} // namespace zel::core
