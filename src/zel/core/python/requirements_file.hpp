// The temporary requirements file handed to uv: one requirement per line in the system's
// temporary folder, deleted when its owner lets it go.
#pragma once

#include "zel/core/error/python_error.hpp"

#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace zel::core {

// Owns the file: closing and deleting it when destroyed.
class RequirementsFile {
public:
  explicit RequirementsFile(std::filesystem::path path) : path_(std::move(path)) {}
  RequirementsFile(RequirementsFile&& other) noexcept;
  RequirementsFile& operator=(RequirementsFile&& other) noexcept;
  RequirementsFile(const RequirementsFile&) = delete;
  RequirementsFile& operator=(const RequirementsFile&) = delete;
  ~RequirementsFile();

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// A new file ".tmp" + six random letters and digits in the temporary folder, holding each
// line trimmed of white space and followed by "\n"; blank lines are left out. Fails with
// `RequirementsFile` {op "create"} or {op "write"} (the file is then deleted).
std::expected<RequirementsFile, PythonError>
write_requirements_file(std::span<const std::string> lines);

} // namespace zel::core
