// Failure to load a package's `zel.toml`.
#pragma once

#include "base/fs/io_op.hpp"

#include "base/text/utf8.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace zel::package {

struct ManifestError {
  enum class Kind { NotFound, Read, Parse };
  Kind kind{};
  std::filesystem::path path{};
  std::optional<base::fs::IoError> io{}; // Read
  std::string toml_error{}; // Parse: the read error as displayed against the file's text

  std::string message() const {
    // Paths are shown as text, parts that are not UTF-8 as U+FFFD.
    const std::string shown = base::text::path_to_utf8_lossy(path);
    switch (kind) {
    case Kind::NotFound: return "manifest not found: " + shown;
    case Kind::Read:
      return "failed to read manifest at " + shown + ": " + (io ? io->message() : "");
    case Kind::Parse: return "failed to parse manifest at " + shown + ": " + toml_error;
    }
    return {};
  }
  // Text of the next error of the chain, if any.
  std::optional<std::string> cause() const {
    if (kind == Kind::Read && io)
      return io->message();
    if (kind == Kind::Parse)
      return toml_error;
    return std::nullopt;
  }
};

} // namespace zel::package
