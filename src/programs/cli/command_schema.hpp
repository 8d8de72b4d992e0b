// The commands of the running program as the client sees them: each command's name,
// description and arguments, read from the tool manifest that the remote API serves
// (GET /v1/manifest), so that the client always offers what the program that answers has.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <string>
#include <vector>

namespace programs::cli {

// What an argument's JSON schema asks for, as the command line types it.
enum class ArgumentKind {
  String,
  Number,
  Boolean,
  StringList,
  Object,
  // A schema the client has no typing for: the value is given as JSON text.
  Json,
};

struct ArgumentSchema {
  // The snake_case key of the argument object.
  std::string name;
  ArgumentKind kind = ArgumentKind::String;
  bool required = false;
};

struct CommandSchema {
  std::string name;
  std::string description;
  // The required arguments first, in the order the manifest lists them as required, then the
  // others by name.
  std::vector<ArgumentSchema> arguments;

  const ArgumentSchema* find_argument(std::string_view key) const;
};

struct CommandCatalogue {
  std::vector<CommandSchema> commands;

  const CommandSchema* find(std::string_view name) const;
};

// A manifest document that is not the shape the remote API serves.
struct ManifestShapeError {
  std::string detail;
  std::string message() const;
};

// Reads {"commands":[{"name","description","input_schema"}...]}.
std::expected<CommandCatalogue, ManifestShapeError> read_catalogue(const nlohmann::json& manifest);

// The command line's spelling of an argument key: project_id -> project-id.
std::string kebab_name(std::string_view key);

} // namespace programs::cli
