#include "programs/cli/command_schema.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace programs::cli {
namespace {

using Json = nlohmann::json;

ArgumentKind kind_of(const Json& schema) {
  if (!schema.is_object())
    return ArgumentKind::Json;
  const auto type = schema.find("type");
  if (type == schema.end() || !type->is_string())
    return ArgumentKind::Json;
  const auto& name = type->get_ref<const std::string&>();
  if (name == "string")
    return ArgumentKind::String;
  if (name == "number" || name == "integer")
    return ArgumentKind::Number;
  if (name == "boolean")
    return ArgumentKind::Boolean;
  if (name == "object")
    return ArgumentKind::Object;
  if (name == "array") {
    const auto items = schema.find("items");
    if (items != schema.end() && items->is_object() && items->value("type", Json()) == "string")
      return ArgumentKind::StringList;
  }
  return ArgumentKind::Json;
}

std::expected<CommandSchema, ManifestShapeError> read_command(const Json& entry) {
  const auto fail = [](std::string detail) {
    return std::unexpected(ManifestShapeError{std::move(detail)});
  };
  if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
    return fail("a command without a name");
  CommandSchema command;
  command.name = entry["name"].get<std::string>();
  if (const auto description = entry.find("description");
      description != entry.end() && description->is_string())
    command.description = description->get<std::string>();
  const auto schema = entry.find("input_schema");
  if (schema == entry.end() || !schema->is_object())
    return fail("the command " + command.name + " has no input schema");
  const Json properties = schema->value("properties", Json::object());
  const Json required = schema->value("required", Json::array());
  if (!properties.is_object() || !required.is_array())
    return fail("the input schema of " + command.name + " is not an object schema");
  for (const Json& key : required) {
    if (!key.is_string() || !properties.contains(key.get<std::string>()))
      return fail("the command " + command.name + " requires an argument it does not describe");
    const auto& name = key.get_ref<const std::string&>();
    command.arguments.push_back({name, kind_of(properties[name]), true});
  }
  for (const auto& [name, property] : properties.items()) {
    if (!command.find_argument(name))
      command.arguments.push_back({name, kind_of(property), false});
  }
  return command;
}

} // namespace

const ArgumentSchema* CommandSchema::find_argument(std::string_view key) const {
  const auto it = std::ranges::find(arguments, key, &ArgumentSchema::name);
  return it == arguments.end() ? nullptr : &*it;
}

const CommandSchema* CommandCatalogue::find(std::string_view name) const {
  const auto it = std::ranges::find(commands, name, &CommandSchema::name);
  return it == commands.end() ? nullptr : &*it;
}

std::string ManifestShapeError::message() const {
  return "the command manifest the program sent cannot be read: " + detail;
}

std::expected<CommandCatalogue, ManifestShapeError> read_catalogue(const Json& manifest) {
  if (!manifest.is_object() || !manifest.contains("commands") || !manifest["commands"].is_array())
    return std::unexpected(ManifestShapeError{"it has no list of commands"});
  CommandCatalogue catalogue;
  for (const Json& entry : manifest["commands"]) {
    auto command = read_command(entry);
    if (!command)
      return std::unexpected(command.error());
    catalogue.commands.push_back(std::move(*command));
  }
  return catalogue;
}

std::string kebab_name(std::string_view key) {
  std::string name(key);
  std::ranges::replace(name, '_', '-');
  return name;
}

} // namespace programs::cli
