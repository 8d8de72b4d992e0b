// The error of the zip reader and writer: a kind and the library's own text.
#pragma once

#include <string>
#include <system_error>

namespace base::archive {

struct ZipError {
  enum class Kind {
    // Reading or writing bytes failed, an entry's data is corrupt or its CRC-32 differs.
    Io,
    // The archive's structure is broken.
    InvalidArchive,
    // The archive uses a feature this reader lacks (multi-disk, a compression method).
    UnsupportedArchive,
    // An encrypted entry.
    PasswordRequired,
  };
  Kind kind;
  std::string text;
  // Io: the system's error code when the failure was the system's.
  std::error_code code{};

  static ZipError io(std::error_code code) { return {Kind::Io, code.message(), code}; }
  static ZipError io_text(std::string text) {
    return {Kind::Io, std::move(text), std::make_error_code(std::errc::io_error)};
  }
  static ZipError invalid(std::string_view what) {
    return {Kind::InvalidArchive, "invalid Zip archive: " + std::string(what)};
  }
  static ZipError unsupported(std::string_view what) {
    return {Kind::UnsupportedArchive, "unsupported Zip archive: " + std::string(what)};
  }

  std::string message() const { return text; }
};

} // namespace base::archive
