// The virtual environment of one package script that names a Python version or requirements
// of its own, as the variables and `PATH` folder of its child process.
#pragma once

#include "zel/core/error/python_error.hpp"
#include "zel/core/project/package_env.hpp"
#include "zel/package/scripts.hpp"

#include <expected>

namespace zel::core {

// Nothing for the plain form or a table without `python` and `requirements`, and uv is not
// touched. Otherwise the requirements resolved for `python` (3.11 when absent), or a set of
// only the interpreter without requirements; its environment gives VIRTUAL_ENV and its
// executables folder first on PATH.
std::expected<PackageEnv, PythonError> prepare_script_venv(const package::ScriptEntry& entry);

} // namespace zel::core
