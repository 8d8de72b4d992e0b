#include "desktop/bindings/typescript.hpp"

#include <map>

#include <fmt/format.h>

#include "base/codec/escape.hpp"
#include "base/log/panic.hpp"

namespace desktop::bindings {

namespace {

using base::codec::FieldDescription;
using base::codec::NamedType;
using base::codec::Primitive;
using base::codec::TypeExpr;
using base::codec::VariantDescription;

// The runtime part: the page's bridge (window.__BF_BRIDGE__) and the typed wrappers over it.
constexpr std::string_view kPrelude =
    R"TS(// Generated from the command table by bf_export_bindings; do not edit.
// Regenerate with: scripts/bindings

export type BridgeEvent<T> = { event: string; id: number; payload: T };
export type UnlistenFn = () => Promise<unknown>;
export type EventTarget = { kind: "Any" } | { kind: string; label: string } | string;

interface Bridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(
    event: string,
    handler: (event: BridgeEvent<unknown>) => void,
    target?: EventTarget,
  ): Promise<UnlistenFn>;
  once(
    event: string,
    handler: (event: BridgeEvent<unknown>) => void,
    target?: EventTarget,
  ): Promise<UnlistenFn>;
  emit(event: string, payload?: unknown): Promise<unknown>;
  emitTo(target: EventTarget, event: string, payload?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __BF_BRIDGE__: Bridge;
  }
}

function invoke<T>(command: string, args: Record<string, unknown>): Promise<T> {
  return window.__BF_BRIDGE__.invoke(command, args) as Promise<T>;
}

export type TypedEvent<T> = {
  listen(handler: (event: BridgeEvent<T>) => void, target?: EventTarget): Promise<UnlistenFn>;
  once(handler: (event: BridgeEvent<T>) => void, target?: EventTarget): Promise<UnlistenFn>;
  emit(payload: T): Promise<unknown>;
  emitTo(target: EventTarget, payload: T): Promise<unknown>;
};

function typedEvent<T>(name: string): TypedEvent<T> {
  const bridge = () => window.__BF_BRIDGE__;
  return {
    listen: (handler, target) =>
      bridge().listen(name, handler as (event: BridgeEvent<unknown>) => void, target),
    once: (handler, target) =>
      bridge().once(name, handler as (event: BridgeEvent<unknown>) => void, target),
    emit: (payload) => bridge().emit(name, payload),
    emitTo: (target, payload) => bridge().emitTo(target, name, payload),
  };
}
)TS";

bool is_identifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
    return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '$';
    if (!ok)
      return false;
  }
  return true;
}

std::string property_name(std::string_view name) {
  if (is_identifier(name))
    return std::string(name);
  std::string quoted;
  base::codec::append_quoted(quoted, name);
  return quoted;
}

std::string string_literal(std::string_view text) {
  std::string quoted;
  base::codec::append_quoted(quoted, text);
  return quoted;
}

// A documentation text as a JSDoc block at `indent`; nothing for an empty text.
void write_doc(std::string& out, std::string_view doc, std::string_view indent) {
  if (doc.empty())
    return;
  std::string text(doc);
  for (std::size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/", at))
    text.replace(at, 2, "*\\/");
  out += indent;
  out += "/**\n";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = std::string_view(text).substr(start, end - start);
    while (!line.empty() && line.back() == ' ')
      line.remove_suffix(1);
    out += indent;
    out += " *";
    if (!line.empty() && line.front() != ' ')
      out += ' ';
    out += line;
    out += '\n';
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  out += indent;
  out += " */\n";
}

std::string_view primitive_type(Primitive p) {
  switch (p) {
  case Primitive::Boolean: return "boolean";
  case Primitive::String:
  case Primitive::Char: return "string";
  default: return "number";
  }
}

std::string type_text(const TypeExpr& type, std::string_view indent);

std::string fields_text(const std::vector<FieldDescription>& fields, std::string_view indent) {
  std::string plain = "{";
  std::vector<std::string> flattened;
  const std::string inner = std::string(indent) + "  ";
  bool any = false;
  for (const FieldDescription& field : fields) {
    if (field.type.empty())
      continue; // never serialised
    if (field.flatten) {
      flattened.push_back(type_text(field.type.front(), indent));
      continue;
    }
    plain += '\n';
    write_doc(plain, field.doc, inner);
    plain += inner;
    plain += property_name(field.name);
    plain += field.optional ? "?: " : ": ";
    plain += type_text(field.type.front(), inner);
    plain += ';';
    any = true;
  }
  if (any) {
    plain += '\n';
    plain += indent;
  }
  plain += '}';
  if (flattened.empty())
    return plain;
  std::string joined;
  for (const std::string& part : flattened)
    joined += part + " & ";
  return any ? joined + plain : joined.substr(0, joined.size() - 3);
}

std::string variant_text(const VariantDescription& variant, const TypeExpr& owner,
                         std::string_view indent) {
  switch (owner.repr) {
  case base::codec::EnumRepr::External:
    if (variant.shape == VariantDescription::Shape::Unit)
      return string_literal(variant.name);
    break;
  case base::codec::EnumRepr::Internal: {
    std::string text = "{ " + property_name(owner.tag) + ": " + string_literal(variant.name) + " }";
    if (variant.shape == VariantDescription::Shape::Named && !variant.fields.empty())
      text += " & " + fields_text(variant.fields, indent);
    return text;
  }
  case base::codec::EnumRepr::Untagged:
    if (variant.shape == VariantDescription::Shape::Unit)
      return "null";
    if (variant.shape == VariantDescription::Shape::Unnamed && variant.unnamed.size() == 1)
      return type_text(variant.unnamed.front(), indent);
    if (variant.shape == VariantDescription::Shape::Named)
      return fields_text(variant.fields, indent);
    break;
  case base::codec::EnumRepr::Adjacent: break;
  }
  base::panic(fmt::format("no TypeScript form for variant {} of {}", variant.name, owner.name));
}

std::string body_text(const TypeExpr& body, std::string_view indent) {
  if (body.kind == TypeExpr::Kind::Record)
    return body.has_fields ? fields_text(body.fields, indent) : "null";
  if (body.variants.empty())
    return "never";
  std::string text;
  for (const VariantDescription& variant : body.variants) {
    if (!text.empty())
      text += " | ";
    text += variant_text(variant, body, indent);
  }
  return text;
}

std::string type_text(const TypeExpr& type, std::string_view indent) {
  switch (type.kind) {
  case TypeExpr::Kind::Primitive: return std::string(primitive_type(type.primitive));
  case TypeExpr::Kind::List: {
    std::string element = type_text(type.children.front(), indent);
    const bool compound = element.find_first_of(" |&") != std::string::npos;
    return compound ? "(" + element + ")[]" : element + "[]";
  }
  case TypeExpr::Kind::Map:
    return "{ [key in string]: " + type_text(type.children.back(), indent) + " }";
  case TypeExpr::Kind::Nullable: return type_text(type.children.front(), indent) + " | null";
  case TypeExpr::Kind::Reference: return std::string(type.name);
  case TypeExpr::Kind::Record:
  case TypeExpr::Kind::Enumeration: return body_text(type, indent);
  }
  return "unknown";
}

std::string method_name(std::string_view command) {
  return camel_case_key(command);
}

std::string result_type(const TypedCommandResult& result) {
  if (result.form == ResultForm::None)
    return "void";
  return result.value ? type_text(*result.value, "    ") : "null";
}

void write_commands(std::string& out, const std::vector<TypedCommand>& commands) {
  out += "\nexport const commands = {\n";
  for (const TypedCommand& command : commands) {
    write_doc(out, command.doc, "  ");
    std::string params;
    std::string keys;
    for (const auto& [name, type] : command.args) {
      const std::string key = camel_case_key(name);
      if (!params.empty()) {
        params += ", ";
        keys += ", ";
      }
      params += key + ": " + type_text(type, "    ");
      keys += key;
    }
    const std::string result = result_type(command.result);
    const std::string args = keys.empty() ? "{}" : "{ " + keys + " }";
    out += fmt::format("  {}({}): Promise<{}> {{\n", method_name(command.name), params, result);
    if (command.result.form == ResultForm::None) {
      out += fmt::format("    return invoke<unknown>({}, {}).then(() => undefined);\n",
                         string_literal(command.name), args);
    } else {
      out += fmt::format("    return invoke<{}>({}, {});\n", result, string_literal(command.name),
                         args);
    }
    out += "  },\n";
  }
  out += "};\n";
}

void write_events(std::string& out,
                  const std::vector<std::pair<std::string_view, TypeExpr>>& events) {
  out += "\nexport const events = {\n";
  for (const auto& [name, payload] : events) {
    std::string key(payload.name);
    if (!key.empty() && key[0] >= 'A' && key[0] <= 'Z')
      key[0] = static_cast<char>(key[0] - 'A' + 'a');
    out += fmt::format("  {}: typedEvent<{}>({}),\n", key, payload.name, string_literal(name));
  }
  out += "};\n";
}

void write_types(std::string& out, const base::codec::TypeCollection& types) {
  std::map<std::string_view, const NamedType*> by_name;
  for (const auto& [id, entry] : types.entries()) {
    if (!entry)
      base::panic(fmt::format("type {} was never finished", id.name));
    if (!by_name.emplace(id.name, &*entry).second)
      base::panic(fmt::format("two described types are named {}", id.name));
  }
  for (const auto& [name, named] : by_name) {
    out += '\n';
    write_doc(out, named->doc, "");
    out += fmt::format("export type {} = {};\n", name, body_text(named->body, ""));
  }
}

} // namespace

std::string typescript_bindings(const BindingsBuilder& builder) {
  std::string out(kPrelude);
  write_commands(out, builder.commands());
  write_events(out, builder.events());
  write_types(out, builder.types());
  return out;
}

} // namespace desktop::bindings
