// Where the package manager keeps its virtual environments, and the `site-packages` folder of
// one (the layout is the host's: `Lib/site-packages` on Windows, `lib/pythonX.Y/site-packages`
// here).
#pragma once

#include "zel/core/error/python_error.hpp"

#include <expected>
#include <filesystem>

namespace zel::core {

// `<zel home>/venvs`.
std::expected<std::filesystem::path, PythonError> venvs_root_dir();

// On hosts whose layout names the Python version, the first `python*` folder of `lib` (by
// name) is taken; without one the version part is left out.
std::filesystem::path venv_site_packages_dir(const std::filesystem::path& venv);

} // namespace zel::core
