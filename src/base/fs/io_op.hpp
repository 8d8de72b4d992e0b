// The record of a failed file operation (`IoOp`) and the operating-system I/O error it
// carries. Shared by the manifest model and every error family of the package manager.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "base/text/utf8.hpp"

namespace base::fs {

// An I/O error: an error code from the system, or a text of its own where the failure is
// not the system's (a bad checksum, a corrupt stream).
struct IoError {
  std::error_code code;
  std::string text;

  static IoError from_code(std::error_code code) { return {code, {}}; }
  static IoError from_errno(int value) {
    return {std::error_code(value, std::generic_category()), {}};
  }
  // An error of kind "other" with its own text.
  static IoError other(std::string text) {
    return {std::make_error_code(std::errc::io_error), std::move(text)};
  }

  std::string message() const { return text.empty() ? code.message() : text; }
};

struct IoOp {
  // A fixed verb phrase such as "read TOML lock file".
  std::string op;
  std::filesystem::path path;
  IoError source;

  // "failed to {op} {path}"; the I/O error is the cause and never part of this text.
  std::string message() const {
    return "failed to " + op + " " + base::text::path_to_utf8_lossy(path);
  }
};

} // namespace base::fs
