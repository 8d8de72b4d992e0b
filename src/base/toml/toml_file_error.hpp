// Failure to read or write a whole TOML file (the configuration, the lock file): the file
// operation that failed, the parse error displayed against the file's text, or the writer's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/fs/io_op.hpp"
#include "base/text/utf8.hpp"

namespace base::toml {

struct TomlFileError {
  enum class Kind { Io, Parse, Serialize };
  Kind kind{};
  std::optional<base::fs::IoOp> io{}; // Io
  std::filesystem::path path{};       // Parse
  std::string toml_error{};           // Parse: the reader's error; Serialize: the writer's

  std::string message() const {
    switch (kind) {
    case Kind::Io: return io ? io->message() : std::string();
    case Kind::Parse: return "Failed to parse TOML file: " + base::text::path_to_utf8_lossy(path);
    case Kind::Serialize: return "Failed to serialize TOML";
    }
    return {};
  }
  std::optional<std::string> cause() const {
    if (kind == Kind::Io && io)
      return io->source.message();
    if (kind == Kind::Parse)
      return toml_error;
    // The writer's error, when it gave one.
    if (kind == Kind::Serialize && !toml_error.empty())
      return toml_error;
    return std::nullopt;
  }
};

} // namespace base::toml
