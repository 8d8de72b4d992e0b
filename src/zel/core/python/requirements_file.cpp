#include "zel/core/python/requirements_file.hpp"

#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/temp_file.hpp"

#include <utility>

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::python::resolver";

PythonError file_error(std::string op, std::error_code code) {
  return PythonError::RequirementsFile{std::move(op), base::fs::IoError::from_code(code)};
}

} // namespace

RequirementsFile::RequirementsFile(RequirementsFile&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

RequirementsFile& RequirementsFile::operator=(RequirementsFile&& other) noexcept {
  if (this != &other) {
    RequirementsFile old(std::move(*this));
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

RequirementsFile::~RequirementsFile() {
  if (!path_.empty())
    (void)platform::fs::remove_file(path_);
}

std::expected<RequirementsFile, PythonError>
write_requirements_file(std::span<const std::string> lines) {
  auto created = platform::fs::create_temp_file(platform::fs::temp_dir() / ".tmp");
  if (!created)
    return std::unexpected(file_error("create", created.error()));
  RequirementsFile file(created->path);
  std::string content;
  for (const std::string& line : lines) {
    const std::string_view trimmed = base::text::trim_whitespace(line);
    if (trimmed.empty())
      continue;
    content.append(trimmed);
    content += '\n';
  }
  if (auto written = platform::fs::write_all(created->fd.get(), content.data(), content.size());
      !written)
    return std::unexpected(file_error("write", written.error()));
  if (auto closed = platform::fs::close(std::move(created->fd)); !closed)
    return std::unexpected(file_error("write", closed.error()));
  base::log::debug(kTarget, "Created requirements file: {}", file.path().string());
  return file;
}

} // namespace zel::core
